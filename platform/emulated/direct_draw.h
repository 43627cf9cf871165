// The DirectDraw objects: the DirectDraw object, which owns every surface and
// clipper made through it; surfaces over SurfaceMemory; clippers.
#pragma once

#include <memory>
#include <vector>

#include "platform/emulated/emulator.h"
#include "platform/emulated/surface_memory.h"

namespace emulated {

class DirectDraw;

class Clipper final : public IDirectDrawClipper {
public:
    explicit Clipper(DirectDraw& owner) : owner_(owner) {}

    ULONG Release() override;
    HRESULT SetHWnd(DWORD flags, HWND window) override;

    HWND window() const { return window_; }

private:
    DirectDraw& owner_;
    HWND window_ = nullptr;
    ULONG references_ = 1;
};

class Surface final : public IDirectDrawSurface {
public:
    Surface(DirectDraw& owner, DWORD caps, int width, int height, int bits_per_pixel);

    ULONG Release() override;
    HRESULT Blt(LPRECT dest_rect, IDirectDrawSurface* source, LPRECT source_rect, DWORD flags,
                DDBLTFX* effects) override;
    HRESULT Flip(IDirectDrawSurface* target, DWORD flags) override;
    HRESULT GetAttachedSurface(LPDDSCAPS caps, IDirectDrawSurface** attached) override;
    HRESULT GetPixelFormat(LPDDPIXELFORMAT format) override;
    HRESULT IsLost() override;
    HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event) override;
    HRESULT Restore() override;
    HRESULT SetClipper(IDirectDrawClipper* clipper) override;
    HRESULT Unlock(LPVOID surface_pointer) override;

    void attach_back_buffer(std::unique_ptr<Surface> back_buffer);
    void lose();
    void forget_clipper(const Clipper* clipper);
    bool is_primary() const { return (caps_ & DDSCAPS_PRIMARYSURFACE) != 0; }
    const SurfaceMemory& memory() const { return *memory_; }

private:
    bool chain_busy() const;
    void present(const RECT& region);

    DirectDraw& owner_;
    DWORD caps_;
    std::unique_ptr<SurfaceMemory> memory_;
    std::vector<std::unique_ptr<Surface>> back_buffers_;  // a flipping primary's
    Surface* front_ = nullptr;                             // a back buffer's
    Clipper* clipper_ = nullptr;
    uint8_t* locked_ = nullptr;
    ULONG references_ = 1;
    bool lost_ = false;
};

class DirectDraw final : public IDirectDraw {
public:
    ULONG Release() override;
    HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) override;
    HRESULT CreateSurface(LPDDSURFACEDESC desc, IDirectDrawSurface** surface, IUnknown* outer) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel) override;

    HWND window() const { return window_; }
    bool exclusive() const { return exclusive_; }
    void destroy(Surface* surface);
    void destroy(Clipper* clipper);
    void lose_surfaces();
    void leave_fullscreen();

private:
    HRESULT create_surface(const DDSURFACEDESC& desc, IDirectDrawSurface** surface);
    HRESULT create_flip_chain(const DDSURFACEDESC& desc, IDirectDrawSurface** surface);
    Surface* keep(std::unique_ptr<Surface> surface);
    Desktop screen() const;  // what a primary surface shows now

    Desktop mode_ = {0, 0, 0};  // bits_per_pixel 0: no mode set
    HWND window_ = nullptr;
    bool exclusive_ = false;
    bool has_primary_ = false;
    ULONG references_ = 1;
    std::vector<std::unique_ptr<Surface>> surfaces_;
    std::vector<std::unique_ptr<Clipper>> clippers_;
};

}  // namespace emulated
