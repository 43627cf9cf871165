// The DirectDraw objects: the DirectDraw object, which owns every surface and
// clipper made through it; surfaces over SurfaceMemory; clippers. A released
// object is kept as a tombstone until use_backend: a call on it does nothing,
// fails and is reported as a misuse, and its address is never handed out again.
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
    bool released() const { return released_; }
    void release() { released_ = true; }

private:
    DirectDraw& owner_;
    HWND window_ = nullptr;
    ULONG references_ = 1;
    bool released_ = false;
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
    bool released() const { return released_; }
    // Makes this surface, and the back buffers of its chain, tombstones.
    void release();
    // This surface or one of its back buffers, if it is `surface`.
    const Surface* find(const IDirectDrawSurface* surface) const;
    // What it shows now; nothing once released.
    Pixels pixels() const;

private:
    HRESULT blt(LPRECT dest_rect, Surface* from, LPRECT source_rect, DDBLTFX* effects);
    HRESULT flip(IDirectDrawSurface* target);
    HRESULT lock(const calls::Call& call, LPRECT rect, LPDDSURFACEDESC desc);
    HRESULT unlock(const calls::Call& call, LPVOID surface_pointer);
    HRESULT restore();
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
    bool released_ = false;
    bool stray_writes_reported_ = false;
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
    bool released() const { return released_; }
    void release(Surface* surface);
    void release(Clipper* clipper);
    void lose_surfaces();
    void leave_fullscreen();
    const Surface* find(const IDirectDrawSurface* surface) const;

private:
    HRESULT set_cooperative_level(HWND window, DWORD flags);
    HRESULT set_display_mode(DWORD width, DWORD height, DWORD bits_per_pixel);
    HRESULT create_surface(const DDSURFACEDESC& desc, IDirectDrawSurface** surface);
    HRESULT create_flip_chain(const DDSURFACEDESC& desc, IDirectDrawSurface** surface);
    Surface* keep(std::unique_ptr<Surface> surface);
    Desktop screen() const;  // what a primary surface shows now

    Desktop mode_ = {0, 0, 0};  // bits_per_pixel 0: no mode set
    HWND window_ = nullptr;
    bool exclusive_ = false;
    bool has_primary_ = false;
    bool released_ = false;
    ULONG references_ = 1;
    std::vector<std::unique_ptr<Surface>> surfaces_;
    std::vector<std::unique_ptr<Clipper>> clippers_;
};

}  // namespace emulated
