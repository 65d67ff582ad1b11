#include "windows/app/functions/FloatingLayer.h"

#include "windows/app/functions/CFunctionSet_FloatingLayer_UI.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/util/MainWindowMessages.h"

namespace {

constexpr DWORD kLayerStyle =
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
// The main window's centre label, relative to the preview's centre in layer coordinates.
constexpr RECT kMouseCenterLabel = {239, 129, 261, 151};
constexpr int kSubPageSearchlight = 0;
constexpr int kSubPageZoom = 2;

constexpr UINT_PTR kCreateTimerId = 0xF10A;

// Lives on the main window's thread; only that thread reaches it.
CFunctionSet_FloatingLayer_UI* g_layer = nullptr;
// The owner whose start-up the creation waits for.
HWND g_pendingOwner = nullptr;

POINT OwnerTopLeft(HWND owner)
{
    RECT rc{};
    if (owner) GetWindowRect(owner, &rc);
    return {rc.left, rc.top};
}

void MakeLayer(HWND owner)
{
    if (g_layer) return;
    auto* layer = new CFunctionSet_FloatingLayer_UI(L"FunctionSet_Searchlight.xml");
    if (!layer->Create(owner, L"", kLayerStyle, WS_EX_WINDOWEDGE)) {
        delete layer;
        return;
    }
    layer->ShowWindow(true, false);
    g_layer = layer;
}

void CALLBACK MakePendingLayer(HWND owner, UINT, UINT_PTR id, DWORD)
{
    KillTimer(owner, id);
    if (g_pendingOwner != owner) return;
    g_pendingOwner = nullptr;
    MakeLayer(owner);
    CollapseFloatingLayer(owner);
    // The main page shapes it if its page is open.
    PostMessageW(owner, WM_ON_UPDATE_FLOATING_LAYER, 0, 0);
}

}  // namespace

void CreateFloatingLayer(HWND owner)
{
    if (g_layer || g_pendingOwner) return;
    // An owner still starting up (not shown yet) is put on the display after its owned windows under
    // Wine and would cover the layer: the layer is made at the first turn of the owner's loop.
    if (owner && !IsWindowVisible(owner) && SetTimer(owner, kCreateTimerId, 0, MakePendingLayer)) {
        g_pendingOwner = owner;
        return;
    }
    MakeLayer(owner);
}

bool HasFloatingLayer() { return g_layer != nullptr; }

CFunctionSet_FloatingLayer_UI* GetFloatingLayer() { return g_layer; }

void CollapseFloatingLayer(HWND owner)
{
    if (g_layer) g_layer->SetPosition(OwnerTopLeft(owner));
}

void ShapeFloatingLayer(HWND owner, int subPage, DuiLib::CControlUI* mouseCenterLabel)
{
    if (!g_layer) return;
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    if (subPage == kSubPageSearchlight) {
        g_layer->SetAlpha(config->GetSearchlightAlpha());
        const POINT centre = g_layer->SetAspectRatio(config->GetSearchlightAspectRatio());
        g_layer->SetBorderRound(config->GetSearchlightBorderRound());
        if (mouseCenterLabel) {
            mouseCenterLabel->SetPos({centre.x + kMouseCenterLabel.left, centre.y + kMouseCenterLabel.top,
                                      centre.x + kMouseCenterLabel.right,
                                      centre.y + kMouseCenterLabel.bottom});
        }
        g_layer->ShowMouseCenter(false);
    } else if (subPage == kSubPageZoom) {
        g_layer->SetAlpha(config->GetZoomAlpha());
        g_layer->SetAspectRatio(config->GetZoomAspectRatio());
        g_layer->SetBorderRound(config->GetZoomBorderRound());
        g_layer->ShowMouseCenter(config->GetZoomShowMouse());
    }
    g_layer->ShowAt(OwnerTopLeft(owner));
}

void RestackFloatingLayer()
{
    if (g_layer) g_layer->Restack();
}

void CloseFloatingLayer()
{
    if (g_pendingOwner) KillTimer(g_pendingOwner, kCreateTimerId);
    g_pendingOwner = nullptr;
    CFunctionSet_FloatingLayer_UI* layer = g_layer;
    g_layer = nullptr;
    // Deleting the object destroys its window, on this (its own) thread.
    delete layer;
}
