// Where F12 puts a window screenshot: a time-stamped name that never replaces an earlier one.
#include "app/Window.h"
#include "engine/input/Input.h"
#include "engine/store/Prefs.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sw {
namespace {

// `std::tm` counts years from 1900 and months from 0, so December 2026 is stored as 126 and 11.
// The remaining fields, such as the weekday, stay zero.
std::tm at(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// The time is passed in rather than read from the clock, so the names are predictable. The first
// try has no number and the count starts at 2: with the plain name and `-2` both present, the
// answer is `-3`.
TEST(WindowScreenshot, NamesTheSecondAndCountsUpPastTakenNames) {
    struct Case {
        const char* name;
        std::tm when;
        std::vector<std::string> taken; // files (or, ending in '/', folders) already there
        std::string expected;
    };
    const Case cases[] = {
        {"a free name", at(2026, 12, 23, 14, 5, 9), {}, "siteworks-20261223-140509.png"},
        {"fields are zero-padded", at(2027, 1, 2, 3, 4, 5), {}, "siteworks-20270102-030405.png"},
        {"a taken name gets -2",
         at(2026, 12, 23, 14, 5, 9),
         {"siteworks-20261223-140509.png"},
         "siteworks-20261223-140509-2.png"},
        {"counts on past -2",
         at(2026, 12, 23, 14, 5, 9),
         {"siteworks-20261223-140509.png", "siteworks-20261223-140509-2.png"},
         "siteworks-20261223-140509-3.png"},
        {"a folder of that name is taken too",
         at(2026, 12, 23, 14, 5, 9),
         {"siteworks-20261223-140509.png/"},
         "siteworks-20261223-140509-2.png"},
        {"another second's picture is no obstacle",
         at(2026, 12, 23, 14, 5, 10),
         {"siteworks-20261223-140509.png"},
         "siteworks-20261223-140510.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case keeps the files of one case from taking names in the next.
        test::TempDir dir;
        for (const std::string& t : c.taken) {
            // The trailing slash is this table's own marker for a folder, which must block the
            // name just as a file does.
            if (t.ends_with('/'))
                std::filesystem::create_directories(dir / t);
            else
                dir.file(t, "earlier picture");
        }
        EXPECT_EQ(screenshotPath(dir.path(), c.when), dir / c.expected);
    }
}

// The stored mouse settings reach the input layer: percent of the default sensitivity,
// clamped to the allowed range, and the look mode (anything but 1 is hold-to-look).
TEST(WindowMouseSettings, StoredSensitivityAndLookModeReachTheInputLayer) {
    struct Case {
        int percent, look;
        float sensitivity;
        MouseLook mode;
    };
    // 50 percent gives 0.5. The two extremes show the limits: 99999 ends at 5.0 and -20 at 0.1. A
    // look value of 7 falls back to holding the button.
    const Case cases[] = {{100, 0, 1.0f, MouseLook::HoldRightButton},
                          {50, 1, 0.5f, MouseLook::LockedCursor},
                          {99999, 7, 5.0f, MouseLook::HoldRightButton},
                          {-20, 1, 0.1f, MouseLook::LockedCursor}};
    for (const Case& c : cases) {
        Prefs::setInt(kMouseSensitivityPref, c.percent);
        Prefs::setInt(kMouseLookPref, c.look);
        // Storing a preference does not by itself change the input layer; this call carries both
        // over, so it has to follow the writes.
        applyMouseSettings();
        EXPECT_FLOAT_EQ(Input::mouseSensitivity(), c.sensitivity) << c.percent;
        EXPECT_EQ(Input::mouseLook(), c.mode) << c.look;
    }
    // With the keys gone, applying again must bring back full sensitivity and hold-to-look, so
    // missing settings behave like 100 and 0. It also leaves no stored values for later tests.
    Prefs::deleteAll();
    applyMouseSettings();
    EXPECT_FLOAT_EQ(Input::mouseSensitivity(), 1.0f);
    EXPECT_EQ(Input::mouseLook(), MouseLook::HoldRightButton);
    Input::reset();
}

} // namespace
} // namespace sw
