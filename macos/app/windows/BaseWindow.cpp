/*
 * Both constructors pass frame and style to the window base, then share one routine that makes the
 * panel clear, shadowless and fixed in place. Backing and defer are ignored.
 */
#include "macos/app/windows/BaseWindow.h"

#include "macos/platform/SystemVersion.h"

BaseWindow::BaseWindow(mk::Rect contentRect, uint64_t styleMask, uint64_t, bool)
    : mk::Window(contentRect, styleMask)
{
    applyOverlayLook(true, kAnimationBehaviorNone);
}

BaseWindow::BaseWindow(mk::Rect contentRect, uint64_t styleMask, uint64_t, bool, const mk::Screen&)
    : mk::Window(contentRect, styleMask)
{
    applyOverlayLook(false, kAnimationBehaviorAlertPanel);
}

void BaseWindow::applyOverlayLook(bool levelAndStyle, int64_t animation)
{
    setInitializing(true);
    setHasShadow(false);
    setOpaque(false);
    setBackgroundColor(mk::Color::clear());
    setMovableByWindowBackground(false);
    // With the flag, the style given to the base is replaced; without it, the caller's style and
    // the base's level stay.
    if (levelAndStyle) {
        setLevel(kOverlayLevel);
        setStyleMask(kStyleNonactivatingPanel);
    }
    setAnimationBehavior(animation);
    setCollectionBehavior(kOverlayCollectionBehavior);
    if (mk::SystemVersion::isAtLeast(10, 14)) setAppearanceName(kAppearanceVibrantLight);
    invalidateShadow();
    setInitializing(false);
}
