// The DirectDraw objects: the DirectDraw object, which owns every surface and
// clipper made through it; surfaces backed by SurfaceMemory; clippers.
#pragma once

#include <memory>
#include <vector>

#include "platform/api/directdraw_api.h"
#include "platform/sdl/surface_memory.h"

// Declares the objects behind the DirectDraw interfaces and who owns whom. DirectDraw holds its
// surfaces and clippers in lists of unique_ptr and hands out plain interface pointers, while each
// child keeps a reference to its owner, whose destroy overloads remove it from the list. A child
// therefore never outlives the DirectDraw object. The chosen display mode is kept in DirectDraw
// and decides the depth given to new surfaces.
class DirectDraw;

// Carries a window handle for the surfaces it is set on. Its last Release has the owner detach it
// from those surfaces and delete it.
class Clipper final : public IDirectDrawClipper {
public:
    explicit Clipper(DirectDraw& owner) : owner_(owner) {}

    ULONG Release() override;
    HRESULT SetHWnd(DWORD flags, HWND window) override;

    HWND window() const { return window_; }

private:
    DirectDraw& owner_;
    HWND window_ = nullptr;
    // Starts at 1 for the pointer that CreateClipper returns.
    ULONG references_ = 1;
};

class Surface final : public IDirectDrawSurface {
public:
    enum class Role {
        flipping_primary,  // the front of a full-screen flip chain
        back_buffer,       // its back buffer, which lives as long as the front
        desktop_primary,   // the windowed primary: the desktop, drawn to by blits only
        off_screen,
    };

    Surface(DirectDraw& owner, Role role, const DisplayDepth& depth, std::unique_ptr<SurfaceMemory> memory);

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
    bool is_primary() const { return role_ == Role::flipping_primary || role_ == Role::desktop_primary; }

private:
    DirectDraw& owner_;
    Role role_;
    const DisplayDepth& depth_;
    std::unique_ptr<SurfaceMemory> memory_;  // null for the desktop primary
    std::unique_ptr<Surface> back_buffer_;   // flipping primary only
    // A plain pointer back, because the front owns the back buffer and a second owning pointer
    // would form a cycle.
    Surface* front_ = nullptr;               // back buffer only
    // Not owned; DirectDraw calls forget_clipper before it deletes a clipper.
    Clipper* clipper_ = nullptr;
    uint8_t* locked_ = nullptr;
    ULONG references_ = 1;
    bool lost_ = false;
};

class DirectDraw final : public IDirectDraw {
public:
    DirectDraw();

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

private:
    // The mode's depth wins over the desktop's once SetDisplayMode has succeeded, in windowed use
    // too.
    const DisplayDepth& current_depth() const { return mode_depth_ != nullptr ? *mode_depth_ : desktop_depth_; }
    HRESULT create_flip_chain(const DDSURFACEDESC& desc, IDirectDrawSurface** surface);

    const DisplayDepth& desktop_depth_;
    // Null means that no mode has been set; mode_width_ and mode_height_ count only when it is not
    // null.
    const DisplayDepth* mode_depth_ = nullptr;
    int mode_width_ = 0;
    int mode_height_ = 0;
    HWND window_ = nullptr;
    bool exclusive_ = false;
    // Covers flip chains and desktop primaries alike; set on creation and cleared by destroy.
    bool has_primary_ = false;
    ULONG references_ = 1;
    // Holds the front of a flip chain but not its back buffer, which the front owns.
    std::vector<std::unique_ptr<Surface>> surfaces_;
    std::vector<std::unique_ptr<Clipper>> clippers_;
};
