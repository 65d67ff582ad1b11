#include "windows/app/pages/CSearchlightPageUI.h"

#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/SettingRanges.h"

namespace {

const FunctionShapeSettings kSpotlight = {
    L"FunSet_",
    "funset_searchlight_style",
    // Darkness from 20 % of 255 (51, read as 1 %) up.
    20,
    kMinSearchlightAlpha,
    {"searchlight_border_round_tooltip", "searchlight_aspect_ratio_tooltip", "searchlight_alpha_tooltip"},
    &CPresenterConfig::GetSearchlightBorderRound,
    &CPresenterConfig::SetSearchlightBorderRound,
    &CPresenterConfig::GetSearchlightAspectRatio,
    &CPresenterConfig::SetSearchlightAspectRatio,
    &CPresenterConfig::GetSearchlightAlpha,
    &CPresenterConfig::SetSearchlightAlpha,
    &CPresenterConfig::GetSearchlightShowMouse,
    &CPresenterConfig::SetSearchlightShowMouse,
    &CPresenterConfig::GetSearchlightSaveStatu,
    &CPresenterConfig::SetSearchlightSaveStatu,
};

}  // namespace

CSearchlightPageUI::CSearchlightPageUI() : CFunctionShapePageUI(kSpotlight) {}
