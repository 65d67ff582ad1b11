// The help and about tabs, driven by clicks, target/action and remote buttons on the manual clock:
// which page and picture the help tab shows, the tutorial's walk when its switch is turned on (the
// program never does), and the about tab's version with its update controls out of sight.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "macos/app/services/FunctionSetService.h"
#include "macos/app/services/LanguageTexts.h"
#include "macos/app/services/UserDefaultsManager.h"
#include "macos/app/services/UserDefaultsUtils.h"
#include "macos/app/settings/AboutViewController.h"
#include "macos/app/settings/HelpViewController.h"
#include "macos/app/settings/HelpViews.h"
#include "macos/app/settings/NoScrollerScrollView.h"
#include "macos/app/tests/SettingsStage.h"
#include "macos/platform/Bundle.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/SoftwareUpdater.h"
#include "macos/platform/Timer.h"

namespace {

constexpr mk::Pixel kRemoteBlue{0x1A, 0x68, 0xFF, 255};
constexpr mk::Pixel kRemoteKey{0x4A, 0x4E, 0x56, 255};
constexpr mk::Pixel kHelpPageBack{30, 32, 36, 255};

// The same animation: frames, their times and their pixels on a grid.
bool SameHelpAnimation(const mk::Image& a, const mk::Image& b)
{
    if (a.frameCount() != b.frameCount() || a.isEmpty() != b.isEmpty()) return false;
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
    for (int i = 0; i < a.frameCount(); ++i) {
        if (a.frameDurationMs(i) != b.frameDurationMs(i)) return false;
        const mk::Image fa = a.frameAt(i);
        const mk::Image fb = b.frameAt(i);
        for (int y = 0; y < fa.pixelHeight(); y += 7)
            for (int x = 0; x < fa.pixelWidth(); x += 7)
                if (!(fa.pixelAt(x, y) == fb.pixelAt(x, y))) return false;
    }
    return true;
}

mk::Image HelpAnimationNamed(const std::string& name)
{
    return mk::Image::fromFile(mk::Bundle::main().pathForResource(name, "gif"));
}

class HelpTabTest : public SettingsStage {
protected:
    void TearDown() override
    {
        help_.reset();
        mk::Bundle::main().setStringTable("en", "", LanguageTexts::english());
        SettingsStage::TearDown();
    }
    // The help tab made as the main window makes it and shown.
    HelpViewController& Open()
    {
        help_ = std::make_unique<HelpViewController>();
        Present(help_->view());
        help_->viewDidAppear();
        return *help_;
    }
    HelpViewController& OpenWithTutorial()
    {
        help_ = std::make_unique<HelpViewController>();
        help_->helpService().setShouldLeadPageAnimation(true);
        help_->setDemonstrationAction([this](uint64_t type, bool flag) {
            EXPECT_FALSE(flag);
            reported_.push_back(type);
        });
        help_->setDemonstrationActionReset([this] { ++resets_; });
        Present(help_->view());
        return *help_;
    }
    // A remote button from the device thread's side: posted, then run with the main queue.
    void Button(uint64_t type)
    {
        help_->demonstrationWithRemoteButtonType(type);
        mk::MainLoop::runUntilIdle();
    }
    bool GuideShows(const std::string& animation) const
    {
        return SameHelpAnimation(help_->guideImageView->image(), HelpAnimationNamed(animation));
    }
    uint64_t Rest() { return help_->helpService().animationEndType(); }

    std::unique_ptr<HelpViewController> help_;
    std::vector<uint64_t> reported_;
    int resets_ = 0;
};

TEST_F(HelpTabTest, OpensOnThePresenterPageAndTheSegmentButtonSwitchesPages)
{
    UserDefaultsUtils::setBool(true, kIsAnimationEnd);
    HelpViewController& help = Open();
    const double width = help.view()->frame().width();
    EXPECT_FALSE(UserDefaultsUtils::boolForKey(kIsAnimationEnd));
    EXPECT_EQ(help.mainContentView()->frame().size, (mk::Size{2 * width, help.view()->frame().height()}));
    EXPECT_EQ(help.mainContentView()->frame().size, (mk::Size{1692, 570}));
    EXPECT_EQ(help.segmentButton()->frame(), mk::Rect(width - 70, 20, 40, 40));
    EXPECT_FALSE(help.mainScrollView()->hasHorizontalScroller());
    EXPECT_EQ(help.mainScrollView()->horizontalScrollElasticity(), mk::ScrollView::Elasticity::None);

    struct Step {
        uint64_t kind;
        const char* image;
        double scrolledTo;
    };
    const Step steps[] = {{1, "help_segment_right", 0}, {2, "help_segment_left", width}, {1, "help_segment_right", 0}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        if (i > 0) Click(*help.segmentButton());
        EXPECT_EQ(help.deviceType(), steps[i].kind) << i;
        EXPECT_EQ(help.segmentButton()->image(), steps[i].image) << i;
        EXPECT_EQ(help.clipView()->scrollPoint(), (mk::Point{steps[i].scrolledTo, 0})) << i;
    }
    // The same kind again changes nothing, even after the page was scrolled by hand.
    help.clipView()->scrollToPoint(mk::Point{100, 0});
    help.setDeviceType(1);
    EXPECT_EQ(help.clipView()->scrollPoint(), (mk::Point{100, 0}));
}

TEST_F(HelpTabTest, PagesRenderTheRemoteAndTheLabelledMouseGuide)
{
    HelpViewController& help = Open();
    auto& presenter = *help.helpForPresenterView();
    EXPECT_EQ(presenter.doTitle->stringValue(), "Do");
    EXPECT_EQ(presenter.switchDes->stringValue(), "Slide right to switch on\nSlide left to switch off");
    EXPECT_EQ(presenter.functionTitle->stringValue(), "Functions");
    EXPECT_EQ(presenter.typeCReceiver->stringValue(), "USB-C receiver");

    // The remote picture is 240 x 520 points; its Do key, a disc of radius 30, is centred 120 from the
    // left and 190 from the top (probed below its label), its page-up key at 90 from the top.
    const mk::Rect back = presenter.backImageView->frame();
    auto inPicture = [&](double x, double fromTop) { return mk::Point{back.minX() + x, back.maxY() - fromTop}; };
    const mk::Image& page = Render("help_presenter_page");
    auto probe = [&](const mk::View& v, mk::Point p, mk::Pixel expected, const char* what) {
        const auto [x, y] = PixelOf(v, p);
        EXPECT_PIXEL_WITHIN(page, x, y, expected, 3) << what;
    };
    probe(presenter, inPicture(120, 210), kRemoteBlue, "Do key");
    probe(presenter, inPicture(100, 100), kRemoteKey, "page-up key");
    probe(presenter, mk::Point{20, 20}, kHelpPageBack, "page corner");
    // The segment button's disc, and the filled page mark on the left for the presenter page.
    const mk::View& seg = *help.segmentButton();
    probe(seg, mk::Point{20, 36}, kRemoteKey, "segment disc");
    probe(seg, mk::Point{16, 8}, mk::Pixel{255, 255, 255, 255}, "presenter page mark");

    Click(seg);
    const mk::Image& mouse = Render("help_mouse_page");
    // The guide picture (846 x 570 points) fills the mouse page: its Do disc at 422.5, 280 from the top.
    const mk::View& guide = *help.helpForMouseView()->contentImageView;
    const auto [dx, dy] = PixelOf(guide, mk::Point{422.5, 570 - 280});
    EXPECT_PIXEL_WITHIN(mouse, dx, dy, kRemoteBlue, 3) << "mouse Do disc";
    const auto [mx, my] = PixelOf(seg, mk::Point{24, 8});
    EXPECT_PIXEL_WITHIN(mouse, mx, my, (mk::Pixel{255, 255, 255, 255}), 3) << "mouse page mark";
}

TEST_F(HelpTabTest, GuidePictureShowsOnOpeningAndRemoteButtonsChangeNothing)
{
    HelpViewController& help = Open();
    const mk::Image guide = mk::Image::named("help_guide_mouse_en");
    ASSERT_FALSE(guide.isEmpty());
    EXPECT_EQ(help.guideImageView->image().surface(), guide.surface());
    EXPECT_EQ(help.helpForMouseView()->contentImageView->image().surface(), guide.surface());

    help.startAnimation();
    EXPECT_FALSE(help.isDemonstrationing());
    for (uint64_t b = 0; b <= 5; ++b) Button(b);
    clock_.advance(5000);
    help.animationEnd();
    help.reset();
    help.resetView();
    EXPECT_FALSE(help.isDemonstrationing());
    EXPECT_EQ(help.guideImageView->image().surface(), guide.surface());
    EXPECT_EQ(help.clipView()->scrollPoint(), (mk::Point{0, 0}));
    EXPECT_FALSE(help.graceTimer());
    EXPECT_EQ(help.helpService().animationEndType(), 1u);
}

TEST_F(HelpTabTest, WideLanguagePlacesTheSixLabelsApart)
{
    struct Case {
        const char* languageType;
        double pageUp, switchX, pageDown, pairRight, usbRight, typeCRight;
    };
    const Case cases[] = {{"5", 657, 684, 336, 670, 577, 696}, {"1", 500, 500, 500, 6, 383, 263}};
    for (const Case& c : cases) {
        mk::StringTable texts = LanguageTexts::english();
        texts.set("language_type", c.languageType);
        mk::Bundle::main().setStringTable("en", "", texts);
        auto view = mk::Nib::loadFirst<HelpForPresenterView>("HelpForPresenterView", nullptr);
        ASSERT_TRUE(view);
        const double w = view->frame().width();
        auto rightGap = [w](const mk::TextField* f) { return w - f->frame().maxX(); };
        EXPECT_EQ(view->pageUpTitle->frame().minX(), c.pageUp) << c.languageType;
        EXPECT_EQ(view->switchTitle->frame().minX(), c.switchX) << c.languageType;
        EXPECT_EQ(view->pageDownTitle->frame().minX(), c.pageDown) << c.languageType;
        EXPECT_EQ(rightGap(view->funAndDownTitle), c.pairRight) << c.languageType;
        EXPECT_EQ(rightGap(view->usbReceiver), c.usbRight) << c.languageType;
        EXPECT_EQ(rightGap(view->typeCReceiver), c.typeCRight) << c.languageType;
        EXPECT_EQ(view->pageUpLeftConstraint->constant(), c.pageUp);
        // Only places change: the labels keep their texts in either language.
        EXPECT_EQ(view->pageUpTitle->stringValue(), "Page Up");
    }
}

TEST_F(HelpTabTest, TutorialIntroductionThenTheNextPageKey)
{
    HelpViewController& help = OpenWithTutorial();
    help.startAnimation();
    EXPECT_TRUE(help.isDemonstrationing());
    EXPECT_TRUE(GuideShows("help_introduce1_en"));
    EXPECT_TRUE(help.guideImageView->animates());
    // Locked while the step plays: a button is ignored.
    Button(HelpViewController::kButtonNext);
    clock_.advance(1999);
    EXPECT_EQ(Rest(), 1u);
    EXPECT_TRUE(GuideShows("help_introduce1_en"));
    clock_.advance(1);
    EXPECT_FALSE(help.guideImageView->animates());
    EXPECT_EQ(help.guideImageView->image().surface(), mk::Image::named("help_introduce1_end_en").surface());
    EXPECT_EQ(reported_, (std::vector<uint64_t>{1}));

    Button(HelpViewController::kButtonFun);
    EXPECT_EQ(Rest(), 2u);
    EXPECT_TRUE(GuideShows("help_introduce2_en"));
    clock_.advance(4000);
    EXPECT_EQ(help.guideImageView->image().surface(), mk::Image::named("help_introduce2_end_en").surface());

    Button(HelpViewController::kButtonPre);
    EXPECT_EQ(Rest(), 4u);
    EXPECT_TRUE(GuideShows("help_next1_en"));
    clock_.advance(200);
    EXPECT_TRUE(GuideShows("help_next2_en"));
    EXPECT_TRUE(help.guideImageView->animates());
    EXPECT_FALSE(help.graceTimer());
    // The loop goes on until the next-page key; other keys do nothing.
    const int frames = help.guideImageView->image().frameCount();
    ASSERT_GT(frames, 1);
    clock_.advance(help.guideImageView->image().frameDurationMs(0));
    EXPECT_EQ(help.guideImageView->currentFrame(), 1);
    Button(HelpViewController::kButtonPre);
    Button(HelpViewController::kButtonDoDown);
    EXPECT_EQ(Rest(), 4u);
    Button(HelpViewController::kButtonNext);
    EXPECT_EQ(Rest(), 6u);
    EXPECT_TRUE(GuideShows("help_pre1_en"));
}

TEST_F(HelpTabTest, TutorialWalksEveryRestPointToItsEnd)
{
    HelpViewController& help = OpenWithTutorial();
    help.startAnimation();
    // Each row: the button pressed at a rest point (after its animation started), the rest point
    // reached, and the animation waiting there.
    struct Row {
        uint64_t button;
        uint64_t rest;
        const char* waiting;
    };
    const Row walk[] = {
        {3, 2, nullptr},                  {3, 4, "help_next2_en"},          {2, 6, "help_pre2_en"},
        {1, 8, "help_fun2_en"},           {5, 10, "help_searchlight12_en"}, {4, 12, "help_searchlight22_en"},
        {5, 14, "help_laser12_en"},       {4, 16, "help_laser22_en"},       {5, 18, "help_magnify12_en"},
        {4, 20, "help_magnify22_en"},     {5, 23, "help_animation_end22_en"},
    };
    clock_.advance(2000);
    for (const Row& row : walk) {
        Button(row.button);
        clock_.advance(10000);
        EXPECT_EQ(Rest(), row.rest) << "after button " << row.button;
        if (row.waiting) {
            EXPECT_TRUE(GuideShows(row.waiting)) << row.waiting;
        }
    }
    // Spotlight, laser and magnifier each announced at their Do and Fun rests; the ending's rests.
    EXPECT_EQ(reported_, (std::vector<uint64_t>{1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 23}));
    // Fun reaching the laser, the magnifier and the ending put the function back each time.
    EXPECT_EQ(resets_, 3);
    EXPECT_FALSE(help.helpService().isAnimationStarted());

    EXPECT_FALSE(help.isAnimationStudyEnd());
    Button(HelpViewController::kButtonDoDown);
    EXPECT_TRUE(help.isAnimationStudyEnd());
    EXPECT_TRUE(UserDefaultsUtils::boolForKey(kIsAnimationEnd));
    // Page up at the end starts a new run.
    Button(HelpViewController::kButtonPre);
    EXPECT_EQ(Rest(), 1u);
    EXPECT_FALSE(help.isAnimationStudyEnd());
    EXPECT_TRUE(GuideShows("help_introduce1_en"));
}

TEST_F(HelpTabTest, TutorialStateAcrossTabsAndResets)
{
    HelpViewController& help = OpenWithTutorial();
    help.startAnimation();
    // Another tab while locked, and back: the run goes on where it was.
    help.animationEnd();
    EXPECT_FALSE(help.isDemonstrationing());
    help.startAnimation();
    EXPECT_TRUE(help.isDemonstrationing());
    clock_.advance(2000);
    Button(HelpViewController::kButtonNext);
    EXPECT_EQ(Rest(), 2u);
    // A reset of the settings mid-step unlocks; the next start begins a new run from the first step.
    help.reset();
    EXPECT_FALSE(help.helpService().demonstrationingLocked());
    help.startAnimation();
    EXPECT_EQ(Rest(), 1u);
    EXPECT_TRUE(GuideShows("help_introduce1_en"));
    // The old step's timer went with it: only the new step ends, once.
    clock_.advance(2000);
    EXPECT_EQ(reported_, (std::vector<uint64_t>{1, 1}));
    clock_.advance(4000);
    EXPECT_EQ(reported_, (std::vector<uint64_t>{1, 1}));
    EXPECT_EQ(Rest(), 1u);
}

TEST_F(HelpTabTest, MissingAnimationShowsNothingAndTheStepsGoOn)
{
    mk::StringTable texts = LanguageTexts::english();
    texts.set("help_introduce1_gif", "help_not_there");
    mk::Bundle::main().setStringTable("en", "", texts);
    HelpViewController& help = OpenWithTutorial();
    help.startAnimation();
    EXPECT_TRUE(help.guideImageView->image().isEmpty());
    clock_.advance(2000);
    EXPECT_EQ(reported_, (std::vector<uint64_t>{1}));
    Button(HelpViewController::kButtonNext);
    EXPECT_TRUE(GuideShows("help_introduce2_en"));
}

class AboutTabTest : public SettingsStage {
protected:
    void TearDown() override
    {
        about_.reset();
        mk::Bundle::main().setVersion("1.0.0", "1");
        mk::SoftwareUpdater::sharedUpdater().setHandler(nullptr);
        SettingsStage::TearDown();
    }
    AboutViewController& Open()
    {
        service_ = std::make_shared<FunctionSetService>();
        about_ = std::make_unique<AboutViewController>();
        about_->setService(service_);
        Present(about_->view());
        about_->refreshView();
        return *about_;
    }
    std::shared_ptr<FunctionSetService> service_;
    std::unique_ptr<AboutViewController> about_;
};

TEST_F(AboutTabTest, ShowsTheBundleVersionAndNoUpdateControls)
{
    mk::Bundle::main().setVersion("2.0.5", "205");
    AboutViewController& about = Open();
    EXPECT_EQ(about.versionLabel->stringValue(), "V2.0.5");
    EXPECT_EQ(about.versionTitleLabel->stringValue(), "Version");
    EXPECT_EQ(about.updateButton->title(), "Check for Updates");
    EXPECT_TRUE(about.updateButton->isHidden());
    EXPECT_TRUE(about.updateAutoTitleLabel->isHidden());
    EXPECT_TRUE(about.updateAutoButton->isHidden());
    EXPECT_EQ(about.updateAutoButton->image(), "switch_on");

    // Where the hidden controls sit the page shows its background; the version text is drawn.
    const mk::Image& page = Render("about_page");
    for (const mk::View* hidden : {static_cast<const mk::View*>(about.updateButton),
                                   static_cast<const mk::View*>(about.updateAutoButton)}) {
        const mk::Rect b = hidden->bounds();
        const auto [x, y] = PixelOf(*hidden, mk::Point{b.midX(), b.midY()});
        EXPECT_PIXEL_WITHIN(page, x, y, kHelpPageBack, 2);
    }
    const mk::Rect v = about.versionLabel->convertRectToWindow(about.versionLabel->bounds());
    int lit = 0;
    for (int x = int(v.minX() * 2); x < int(v.maxX() * 2); ++x) {
        const mk::Pixel p = page.pixelAt(x, int((window_->frame().height() - v.midY()) * 2));
        if (p.r > 200 && p.g > 200 && p.b > 200) ++lit;
    }
    EXPECT_GT(lit, 10);
}

TEST_F(AboutTabTest, HiddenActionsStillStoreTheSwitchAndAskTheUpdater)
{
    AboutViewController& about = Open();
    struct Step {
        bool stored;
        const char* image;
    };
    for (const Step& s : {Step{false, "switch_off"}, Step{true, "switch_on"}}) {
        about.updateAutoButton->performClick();
        EXPECT_EQ(service_->updateAutoStatus(), s.stored);
        EXPECT_EQ(UserDefaultsUtils::boolForKey(kAboutUpdateAutoStatus), s.stored);
        EXPECT_EQ(about.updateAutoButton->image(), s.image);
    }
    int asked = 0;
    mk::SoftwareUpdater::sharedUpdater().setHandler([&asked] { ++asked; });
    const int before = mk::SoftwareUpdater::sharedUpdater().checksRequested();
    about.updateButton->performClick();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(mk::SoftwareUpdater::sharedUpdater().checksRequested(), before + 1);
}

}  // namespace
