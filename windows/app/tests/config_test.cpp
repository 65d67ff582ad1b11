/*
 * Runs the presenter configuration against a real config.ini: a test usually puts raw bytes in the
 * file or starts without one, calls InitConfigDefaults, then Load, and checks both the getters and
 * the file's text. InitConfigDefaults comes first because it may create or migrate the file, while
 * Load is expected to leave it byte for byte the same. The file, the monitor list, the service
 * hook and the clock source are shared by the whole process, so the fixture resets them around
 * each test. The config object comes from GetInstance, so a test that depends on particular values
 * in memory loads or sets them itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "core/KMBClock.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/ConfigFile.h"
#include "windows/app/tests/TestFiles.h"
#include "windows/app/util/MonitorUtils.h"

namespace {

// Clock with a fixed wall time, so date code gives a repeatable answer. NowMs stays at 0 and
// SleepMs returns at once, so code that waits for NowMs to advance would not finish under it.
class FixedWallClock : public KMBClockSource {
public:
    explicit FixedWallClock(int64_t wallMs) : m_wallMs(wallMs) {}
    uint64_t NowMs() override { return 0; }
    int64_t WallMs() override { return m_wallMs; }
    void SleepMs(uint32_t) override {}

private:
    int64_t m_wallMs;
};

// config.ini lives beside the test program, as it does beside Clikora.
class ConfigTest : public ::testing::Test {
protected:
    // Each test starts with no file, one 1920 by 1080 monitor and no hook. The result of
    // DeleteFileA is ignored because a missing file is the normal case here.
    void SetUp() override
    {
        DeleteFileA(ConfigPath().c_str());
        SetDisplayMonitors({{0, 0, 1920, 1080}});
        CPresenterConfig::SetServiceHook(nullptr);
    }
    // GoogleTest calls this even when an ASSERT has ended the test early, so the replaced
    // monitors, hook and clock do not reach the next test.
    void TearDown() override
    {
        DeleteFileA(ConfigPath().c_str());
        ResetDisplayMonitors();
        CPresenterConfig::SetServiceHook(nullptr);
        KMBSetClockSource(nullptr);
    }
    CPresenterConfig* Config() { return CPresenterConfig::GetInstance(); }
};

// Defaults come from the code and not from the file: after a first run the file holds just the
// FunSelect section, yet every getter below must still return a usable value.
TEST_F(ConfigTest, FirstRunWritesOnlyTheFunctionListAndLoadReadsDefaults)
{
    // The return value is the pointer speed to start with. No MouseDPI is stored yet, so it is the
    // default 80, the same number GetMouseDPI gives after Load.
    EXPECT_EQ(80, InitConfigDefaults());
    EXPECT_EQ(ConfigPath(), GetConfigPath());
    // Compared byte for byte, so the leading blank line, the key order and the spacing around the
    // equals signs are all part of the expectation.
    const std::string firstRun =
        "\n[FunSelect]\nMouse_SelValue = 123456\nSelValue = 123456\nNewVersion = 1\n"
        "Mouse_IsUsed = 111110\nIsUsed = 111110\n";
    EXPECT_EQ(firstRun, ReadBytes(ConfigPath()));

    CPresenterConfig* config = Config();
    config->Load();
    EXPECT_EQ(firstRun, ReadBytes(ConfigPath())) << "Load must not write";

    // Six digits and the terminating zero; a caller of GetSelValue or GetIsUsed needs room for
    // seven characters.
    char text[7];
    config->GetSelValue(text);
    EXPECT_STREQ("123456", text);
    config->GetIsUsed(text);
    EXPECT_STREQ("111110", text);
    EXPECT_EQ(1, config->GetCurrentPage());
    EXPECT_EQ(3, config->GetHotKey());
    EXPECT_EQ(80, config->GetMouseDPI());
    EXPECT_EQ(2, config->GetShockIntensity());
    EXPECT_FALSE(config->GetSearchlightShowMouse());
    EXPECT_FALSE(config->GetSearchlightSaveStatu());
    EXPECT_FLOAT_EQ(0.5f, config->GetSearchlightBorderRound());
    EXPECT_FLOAT_EQ(0.5f, config->GetSearchlightAspectRatio());
    EXPECT_EQ(100, config->GetSearchlightAlpha());
    EXPECT_FALSE(config->GetDigitalLaserSaveStatu());
    EXPECT_EQ(1, config->GetDigitalLaserColor());
    EXPECT_FALSE(config->GetZoomShowMouse());
    EXPECT_FALSE(config->GetZoomSaveStatu());
    EXPECT_FLOAT_EQ(0.5f, config->GetZoomBorderRound());
    EXPECT_FLOAT_EQ(0.5f, config->GetZoomAspectRatio());
    EXPECT_EQ(100, config->GetZoomAlpha());
    EXPECT_FLOAT_EQ(2.0f, config->GetZoomMom());
    EXPECT_EQ(4, config->GetLineColor());
    EXPECT_EQ(6, config->GetLineSize());
    EXPECT_EQ(40, config->GetMovementSpeed());
    EXPECT_FALSE(config->GetIsControlSpeed());
    EXPECT_EQ(45, config->GetCountdown());
    EXPECT_EQ(2, config->GetTimerShockIntensity());
    EXPECT_TRUE(config->GetIsPlayAudio());
    EXPECT_FALSE(config->GetIsCheckUpdate());
    EXPECT_TRUE(config->GetIsFirstRun());
    // Variant 0 uses the plain key names and variant 1 the ones ending in ForMouse. Both start
    // from the same defaults, with -1 as the key value when none is stored.
    for (int variant : {0, 1}) {
        EXPECT_EQ(1, config->GetCustomKey(variant));
        EXPECT_EQ(L"", config->GetWebUrl(variant));
        EXPECT_EQ(-1, config->GetKeybordValue1(variant));
        EXPECT_EQ(-1, config->GetKeybordValue2(variant));
        EXPECT_EQ(1, config->GetSelectType(variant));
        EXPECT_EQ(1, config->GetSelectIndex(variant));
        EXPECT_EQ(L"", config->GetImageUrl(2, variant));
    }
    EXPECT_EQ(1, config->GetLogLevel());
    EXPECT_EQ(7, config->GetLogDeleteDay());
    EXPECT_EQ(0, config->GetDeviceVariant());
    EXPECT_EQ(0, config->GetDeviceVersion());
    EXPECT_EQ(1, config->GetMonitorCount());
    // Searches for the tail of the address so that the host is not pinned down. The %s must still
    // be there after Load, as an unfilled place for the version.
    EXPECT_NE(std::wstring::npos,
              config->GetCheckUpdateUrl().find(L":8680/MPAPI/System/CheckUpdate?app_version=%s"
                                               L"&app_help_version=0&app_sys_type=0"
                                               L"&oem_type=7&oem_sub_type=3"));
}

// NewVersion=0 triggers a migration: both enable lists, 101010 and 000000, become 111110 and
// NewVersion becomes 1, while the order 132456 and the stored MouseDPI survive.
TEST_F(ConfigTest, OldLayoutGetsItsEnableListsResetAndKeepsItsOrder)
{
    ASSERT_TRUE(WriteBytes(ConfigPath(),
                           "[FunSelect]\nNewVersion=0\nSelValue=132456\nMouse_SelValue=123456\n"
                           "IsUsed=101010\nMouse_IsUsed=000000\n[FunSet_Set]\nMouseDPI=33\n"));
    // With MouseDPI=33 stored, the start speed is 33 and not the default 80; GetStartMouseDPI
    // reports the same value afterwards.
    EXPECT_EQ(33, InitConfigDefaults());
    EXPECT_EQ("1", RawConfigValue("FunSelect", "NewVersion"));
    EXPECT_EQ("111110", RawConfigValue("FunSelect", "IsUsed"));
    EXPECT_EQ("111110", RawConfigValue("FunSelect", "Mouse_IsUsed"));
    EXPECT_EQ("132456", RawConfigValue("FunSelect", "SelValue"));
    EXPECT_EQ(33, GetStartMouseDPI());
}

TEST_F(ConfigTest, LoadTakesStoredValues)
{
    ASSERT_TRUE(
        WriteBytes(ConfigPath(),
                   "[FunSelect]\nNewVersion=1\nSelValue=162345\nIsUsed=101111\nMouse_SelValue=123456\n"
                   "[FunSet_Postil]\nLineSize=7.8\nLineColor=2\n"
                   "[FunSet_Set]\nMouseDPI=55\n"
                   "[TimerSet]\nIsPlayAudio=0\nCountdown=12\n"
                   "[CustomKey]\nkey=9\nkeyForMouse=11\nweburl=http://a.example/x\n"
                   "keybordValue1ForMouse=17\nImage2UrlForMouse=file='C:\\p.png'\n"
                   "[UpdateVersion]\nUpdateDate=2024-3-1\nIsFirstRun=0\n"));
    InitConfigDefaults();
    CPresenterConfig* config = Config();
    config->Load();
    // The indexed getters count from zero and return the digit as a number: in 162345, position 0
    // gives 1 and position 1 gives 6. SetSelValueAt, by contrast, takes a character such as '6'.
    EXPECT_EQ(1, config->GetSelValueAt(0));
    EXPECT_EQ(6, config->GetSelValueAt(1));
    EXPECT_EQ(0, config->GetIsUsedAt(1));
    // The stored 7.8 is cut to 7, not rounded to 8.
    EXPECT_EQ(7, config->GetLineSize());
    EXPECT_EQ(2, config->GetLineColor());
    EXPECT_EQ(55, config->GetMouseDPI());
    EXPECT_FALSE(config->GetIsPlayAudio());
    EXPECT_EQ(12, config->GetCountdown());
    EXPECT_EQ(9, config->GetCustomKey(0));
    EXPECT_EQ(11, config->GetCustomKey(1));
    EXPECT_EQ(11, config->GetCustomKey(5)) << "any non-zero variant reads the mouse value";
    EXPECT_EQ(L"http://a.example/x", config->GetWebUrl(0));
    EXPECT_EQ(17, config->GetKeybordValue1(1));
    // The value comes back with its file= prefix and quotes intact, so whoever uses the path has
    // to deal with them.
    EXPECT_EQ(L"file='C:\\p.png'", config->GetImageUrl(2, 1));
    // Image2Url is absent, and variant 0 must not fall back to the picture stored for the mouse.
    EXPECT_EQ(L"", config->GetImageUrl(2, 0));
    EXPECT_EQ(L"2024-3-1", config->GetUpdateDate());
    EXPECT_FALSE(config->GetIsFirstRun());
}

// A hand-edited or damaged darkness reads as the nearest value its slider can store (spotlight 51 to
// 255, magnifier 0 to 255): a window's alpha is a byte, and 256 would wrap to a clear spotlight. Nothing
// is written back.
TEST_F(ConfigTest, DamagedDarknessReadsWithinWhatThePageCanStore)
{
    struct Case {
        const char* stored;
        int spotlight;
        int magnifier;
    };
    // The two lower limits differ, so 50 reads as 51 for the spotlight but stays 50 for the
    // magnifier. 9999999999 does not fit in a 32-bit int and must still end at 255 instead of
    // wrapping to some other number.
    const Case cases[] = {
        {"256", 255, 255},      {"-1", 51, 0},     {"300", 255, 255},        {"2147483647", 255, 255},
        {"-2147483648", 51, 0}, {"0", 51, 0},      {"50", 51, 50},           {"51", 51, 51},
        {"255", 255, 255},      {"100", 100, 100}, {"9999999999", 255, 255},
    };
    CPresenterConfig* config = Config();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // NewVersion=1 together with Mouse_SelValue is enough for InitConfigDefaults to leave the
        // file alone, even though SelValue and the enable lists are absent. The byte comparison at
        // the end of the loop depends on that.
        const std::string file = std::string("[FunSelect]\nNewVersion=1\nMouse_SelValue=123456\n") +
                                 "[FunSet_Searchlight]\nAlphaVal=" + c.stored +
                                 "\n[FunSet_Zoom]\nAlphaVal=" + c.stored + "\n";
        ASSERT_TRUE(WriteBytes(ConfigPath(), file));
        InitConfigDefaults();
        config->Load();
        EXPECT_EQ(c.spotlight, config->GetSearchlightAlpha());
        EXPECT_EQ(c.magnifier, config->GetZoomAlpha());
        EXPECT_EQ(file, ReadBytes(ConfigPath()));
    }
}

// The first row (the mouse) has no switch, so the page never stores it off: such a list reads with that
// row on and the others as stored, and is not written back.
TEST_F(ConfigTest, AnEnableListWithTheFirstRowOffReadsWithItOn)
{
    struct Case {
        const char* stored;
        const char* read;
    };
    // Just the first digit is forced to 1: 010101 reads as 110101, with the other five digits
    // unchanged. 101110 already has it set and must pass through as it is.
    const Case cases[] = {
        {"000000", "100000"}, {"011110", "111110"}, {"010101", "110101"}, {"101110", "101110"}};
    CPresenterConfig* config = Config();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::string file = std::string("[FunSelect]\nNewVersion=1\nSelValue=123456\nIsUsed=") +
                                 c.stored + "\nMouse_SelValue=123456\n";
        ASSERT_TRUE(WriteBytes(ConfigPath(), file));
        InitConfigDefaults();
        config->Load();
        char text[7] = {};
        config->GetIsUsed(text);
        EXPECT_STREQ(c.read, text);
        EXPECT_EQ(1, config->GetIsUsedAt(0));
        // LoadIsUsed rereads the list by itself, so it has to apply the same correction as the
        // full Load.
        config->LoadIsUsed();
        config->GetIsUsed(text);
        EXPECT_STREQ(c.read, text);
        EXPECT_EQ(file, ReadBytes(ConfigPath()));
    }
}

// One setter with the place its value should reach. The bool passed to set is the setter's save
// flag, and text is the exact spelling expected in the file, so floats carry six decimals.
struct WriteThrough {
    const char* name;
    std::function<void(CPresenterConfig*, bool)> set;
    const char* section;
    const char* key;
    const char* text;
};

TEST_F(ConfigTest, SettersWriteThroughOnlyWithSave)
{
    // Where a setter takes a further argument after the save flag, it is the variant, and the
    // expected key name follows from it: 1 gives keyForMouse, 0 gives weburl.
    const WriteThrough cases[] = {
        {"spotlight roundness", [](CPresenterConfig* c, bool s) { c->SetSearchlightBorderRound(0.25f, s); },
         "FunSet_Searchlight", "BorderRound", "0.250000"},
        {"spotlight show mouse", [](CPresenterConfig* c, bool s) { c->SetSearchlightShowMouse(true, s); },
         "FunSet_Searchlight", "ShowMouse", "1"},
        {"zoom keep", [](CPresenterConfig* c, bool s) { c->SetZoomSaveStatu(true, s); }, "FunSet_Zoom",
         "SaveStatu", "1"},
        {"zoom factor", [](CPresenterConfig* c, bool s) { c->SetZoomMom(2.5f, s); }, "FunSet_Zoom", "ZoomMom",
         "2.500000"},
        {"laser keep", [](CPresenterConfig* c, bool s) { c->SetDigitalLaserSaveStatu(true, s); },
         "FunSet_DigitalLaser", "SaveStatu", "1"},
        {"pen width", [](CPresenterConfig* c, bool s) { c->SetLineSize(9, s); }, "FunSet_Postil", "LineSize",
         "9"},
        {"pointer speed", [](CPresenterConfig* c, bool s) { c->SetMouseDPI(40, s); }, "FunSet_Set",
         "MouseDPI", "40"},
        {"vibration", [](CPresenterConfig* c, bool s) { c->SetShockIntensity(3, s); }, "FunSet_Set",
         "ShockIntensity", "3"},
        {"timer vibration", [](CPresenterConfig* c, bool s) { c->SetTimerShockIntensity(1500, s); },
         "TimerSet", "ShockIntensity", "1500"},
        {"play audio written unchanged", [](CPresenterConfig* c, bool s) { c->SetIsPlayAudio(5, s); },
         "TimerSet", "IsPlayAudio", "5"},
        {"update check", [](CPresenterConfig* c, bool s) { c->SetIsCheckUpdate(true, s); }, "UpdateVersion",
         "IsCheckUpdate", "1"},
        {"hot key", [](CPresenterConfig* c, bool s) { c->SetHotKey(4, s); }, "FunSelect", "HotKey", "4"},
        {"mouse custom key", [](CPresenterConfig* c, bool s) { c->SetCustomKey(5, s, 1); }, "CustomKey",
         "keyForMouse", "5"},
        {"presenter web page", [](CPresenterConfig* c, bool s) { c->SetWebUrl(L"http://w.example", s, 0); },
         "CustomKey", "weburl", "http://w.example"},
        {"mouse main key", [](CPresenterConfig* c, bool s) { c->SetKeybordValue2(116, s, 1); }, "CustomKey",
         "keybordValue2ForMouse", "116"},
        {"blank-screen index", [](CPresenterConfig* c, bool s) { c->SetSelectIndex(7, s, 0); }, "CustomKey",
         "SelectIndex", "7"},
        {"mouse blank-screen type", [](CPresenterConfig* c, bool s) { c->SetSelectType(0, s, 1); },
         "CustomKey", "SelectTypeForMouse", "0"},
    };
    InitConfigDefaults();
    CPresenterConfig* config = Config();
    for (const WriteThrough& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken afresh for each row, because the rows before it have already changed the file.
        std::string before = ReadBytes(ConfigPath());
        c.set(config, false);
        EXPECT_EQ(before, ReadBytes(ConfigPath()));
        c.set(config, true);
        EXPECT_EQ(c.text, RawConfigValue(c.section, c.key));
    }
    // The 5 was saved as the text 5, but the getter reduces it to a bool, so any non-zero number
    // means on.
    EXPECT_TRUE(config->GetIsPlayAudio());
    EXPECT_EQ(5, config->GetCustomKey(1));
    EXPECT_EQ(40, GetStartMouseDPI()) << "the pointer-speed writer also updates the start value";

    // Load replaces what the setters left in memory, so these checks prove that the saved text
    // parses back, for example 0.250000 to 0.25.
    config->Load();
    EXPECT_FLOAT_EQ(0.25f, config->GetSearchlightBorderRound());
    EXPECT_FLOAT_EQ(2.5f, config->GetZoomMom());
    EXPECT_EQ(L"http://w.example", config->GetWebUrl(0));
    EXPECT_EQ(116, config->GetKeybordValue2(1));
    EXPECT_EQ(0, config->GetSelectType(1));
}

// Setters are stricter than getters here: GetCustomKey(5) reads the mouse value, whereas a setter
// given variant 2 or -1 does nothing, in memory or on disk. The save flag is true so that a stray
// write would show up in the file comparison.
TEST_F(ConfigTest, VariantOutsideZeroAndOneChangesNothing)
{
    InitConfigDefaults();
    CPresenterConfig* config = Config();
    config->Load();
    std::string before = ReadBytes(ConfigPath());
    config->SetCustomKey(5, true, 2);
    config->SetWebUrl(L"x", true, 2);
    config->SetKeybordValue1(3, true, -1);
    config->SetSelectIndex(4, true, 2);
    config->SetImageUrl(1, L"p", 2);
    EXPECT_EQ(before, ReadBytes(ConfigPath()));
    EXPECT_EQ(1, config->GetCustomKey(0));
    EXPECT_EQ(1, config->GetCustomKey(1));
    EXPECT_EQ(L"", config->GetWebUrl(1));
    EXPECT_EQ(-1, config->GetKeybordValue1(0));
    EXPECT_EQ(1, config->GetSelectIndex(1));
}

// SetImageUrl has no save flag and writes at once. The key name is built from the picture number
// and the variant, so 3 with 0 gives Image3Url and 1 with 1 gives Image1UrlForMouse.
TEST_F(ConfigTest, PicturePathsGoStraightToTheFile)
{
    InitConfigDefaults();
    CPresenterConfig* config = Config();
    config->SetImageUrl(3, L"file='C:\\pics\\a.png'", 0);
    config->SetImageUrl(1, L"file='C:\\pics\\b.png'", 1);
    EXPECT_EQ("file='C:\\pics\\a.png'", RawConfigValue("CustomKey", "Image3Url"));
    EXPECT_EQ("file='C:\\pics\\b.png'", RawConfigValue("CustomKey", "Image1UrlForMouse"));
    EXPECT_EQ(L"file='C:\\pics\\a.png'", config->GetImageUrl(3, 0));
    // Picture 1 was stored for the mouse variant, so the same number under variant 0 is still
    // empty.
    EXPECT_EQ(L"", config->GetImageUrl(1, 0));
}

// These setters have no save flag either, but they change memory alone; the file must be identical
// at the end.
TEST_F(ConfigTest, OrderAndEnableDigitsStayInMemory)
{
    InitConfigDefaults();
    CPresenterConfig* config = Config();
    config->Load();
    std::string before = ReadBytes(ConfigPath());
    config->SetSelValueAt(1, '6');
    config->SetIsUsedAt(5, '1');
    config->SetSelValueAt(6, '9');  // outside the six digits
    char text[7];
    config->GetSelValue(text);
    // Position 1 changed from 2 to 6 although a 6 is already in last place, so the setter does not
    // check for repeated digits. The write to position 6 left no trace.
    EXPECT_STREQ("163456", text);
    config->GetIsUsed(text);
    EXPECT_STREQ("111111", text);
    // An index outside the list reads as 0, and a null buffer is accepted without effect.
    EXPECT_EQ(0, config->GetSelValueAt(-1));
    config->GetSelValue(nullptr);
    EXPECT_EQ(before, ReadBytes(ConfigPath()));
}

TEST_F(ConfigTest, EmptyUpdateDateReadsAsTodayWithoutLeadingZeros)
{
    InitConfigDefaults();
    // 7 March 2024, noon UTC: the same date in every zone from UTC-11 to UTC+11.
    FixedWallClock clock(1709812800000LL);
    // The clock is a local passed by pointer; TearDown puts nullptr back in its place.
    KMBSetClockSource(&clock);
    EXPECT_EQ(L"2024-3-7", ReadUpdateDate());
    EXPECT_EQ("<none>", RawConfigValue("UpdateVersion", "UpdateDate"));
    CPresenterConfig* config = Config();
    config->Load();
    EXPECT_EQ(L"2024-3-7", config->GetUpdateDate());
    WriteUpdateDate(L"2024-03-14");
    // A stored date is returned exactly as written, leading zeros included; the unpadded form
    // applies to the substitute for an empty date.
    EXPECT_EQ(L"2024-03-14", ReadUpdateDate());
}

TEST_F(ConfigTest, ServiceHookBindsTheDeviceKind)
{
    InitConfigDefaults();
    CPresenterConfig* config = Config();
    config->Load();
    EXPECT_FALSE(config->IsMouseDevice());
    EXPECT_FALSE(config->IsPresenterDevice());

    int calls = 0;
    int kind = 1;
    // Two stages: Load calls the outer function once to obtain the inner one, which is then asked
    // for the kind on each query. That is why changing kind below takes effect without another
    // Load.
    CPresenterConfig::SetServiceHook([&] {
        ++calls;
        return [&] { return kind; };
    });
    config->Load();
    EXPECT_EQ(1, calls);
    EXPECT_TRUE(config->IsMouseDevice());
    config->SetHelpPageShown(true);
    EXPECT_FALSE(config->IsHelpPageShown()) << "a wireless mouse has no help page";
    // Switching to kind 0 shows whether the flag was merely hidden for the mouse or really
    // dropped; it must stay false until it is set again.
    kind = 0;
    EXPECT_FALSE(config->IsHelpPageShown()) << "the flag was cleared";
    config->SetHelpPageShown(true);
    EXPECT_TRUE(config->IsHelpPageShown());
    EXPECT_TRUE(config->IsPresenterDevice());
    // Kinds 1 and 2 both count as a mouse, and 0 is the presenter.
    kind = 2;
    EXPECT_TRUE(config->IsMouseDevice());
    EXPECT_FALSE(config->IsPresenterDevice());
    // Both functions capture locals by reference, so they must not be called after this test
    // returns. The hook is removed and the config loaded again while those locals still exist.
    CPresenterConfig::SetServiceHook(nullptr);
    config->Load();
}

TEST_F(ConfigTest, FunctionSizesFollowTheDesktop)
{
    InitConfigDefaults();
    CPresenterConfig* config = Config();
    config->Load();
    EXPECT_EQ(540, config->GetSearchlightWidth());
    EXPECT_EQ(351, config->GetSearchlightHeight());
    EXPECT_EQ(540, config->GetZoomWidth());
    EXPECT_EQ(351, config->GetZoomHeight());
    EXPECT_EQ(28, config->GetDigitalLaserWidth());
    EXPECT_EQ(1, config->GetDigitalLaserScale());

    SetDisplayMonitors({{0, 0, 1920, 1080}, {1920, 0, 2880, 1620}});
    // The sizes are checked after a fresh Load, once the monitor list has changed. The laser goes
    // from 28 at scale 1 to 56 at scale 2.
    config->Load();
    EXPECT_EQ(2, config->GetMonitorCount());
    EXPECT_EQ(1280, config->GetSearchlightWidth());
    EXPECT_EQ(540, config->GetZoomHeight());
    EXPECT_EQ(56, config->GetDigitalLaserHeight());
    EXPECT_EQ(2, config->GetDigitalLaserScale());
}

TEST_F(ConfigTest, TableSpellsEveryKeyOnce)
{
    // Same key names in different sections are different settings; a repeated pair
    // would make two accessors share one value.
    for (size_t i = 0; i < static_cast<size_t>(ConfigKey::Count); ++i) {
        // Starting at i + 1 compares each pair once and keeps an entry from being compared with
        // itself.
        for (size_t j = i + 1; j < static_cast<size_t>(ConfigKey::Count); ++j) {
            // Wrapping one side in std::string compares the characters, not the pointers. Both
            // parts must match to count as a repeat: ShockIntensity may appear under FunSet_Set
            // and under TimerSet.
            bool same = std::string(kConfigKeys[i].section) == kConfigKeys[j].section &&
                        std::string(kConfigKeys[i].key) == kConfigKeys[j].key;
            EXPECT_FALSE(same) << kConfigKeys[i].section << "/" << kConfigKeys[i].key;
        }
    }
}

}  // namespace
