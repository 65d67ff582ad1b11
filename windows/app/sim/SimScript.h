// A script of receiver reports for ClikoraSim: one step a line, "#" starts a comment.
//   device presenter|wireless-mouse|wired-mouse   which receiver is plugged (product id)
//   link presenter|mouse|off                       the remote's link flags, then one report
//   state                                          one report of what is held now
//   press do|fun|pageup|pagedown|doup|dodown|N     hold these keys (N: the key code), one report
//   mousekey N                                     hold these mouse keys (mouse-key byte), one report
//   motion DX DY                                   one report with motion, keys still held
//   release                                        let go of the keys, one report
//   charging on|off                                the charging bit of the next reports
//   unplug | plug                                  the receiver goes away or comes back
//   wait MS                                        pause
//   await NAME [MS]                                until the named event is set (by a test driving the
//                                                  program, which holds it open), at most MS (30000) ms
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SimulatedReceiver;

struct SimStep {
    enum class Kind {
        Device,
        Link,
        State,
        Press,
        MouseKey,
        Motion,
        Release,
        Charging,
        Unplug,
        Plug,
        Wait,
        Await
    };
    Kind kind = Kind::State;
    int a = 0;
    int b = 0;
    std::string name;
};

struct SimScript {
    std::vector<SimStep> steps;
    // "line N: what is wrong" for every line that could not be read; those lines are skipped.
    std::vector<std::string> errors;
};

SimScript ParseSimScript(const std::string& text);
// Reads the file; a missing file gives an error and no steps.
SimScript LoadSimScript(const std::wstring& path);
// The bound of an await without one.
constexpr int kSimAwaitDefaultMs = 30000;

// Runs the steps in order; waits go through the clock seam, awaits are real time.
void RunSimScript(const SimScript& script, SimulatedReceiver& receiver);
