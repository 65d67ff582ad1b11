#include "windows/app/sim/SimScript.h"

#include <windows.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

#include "core/KMBClock.h"
#include "core/KMBProtocol.h"
#include "testing/SimulatedReceiver.h"

namespace {

const std::map<std::string, int> kKeys = {{"pageup", 1}, {"pagedown", 2}, {"do", 4},
                                          {"doup", 5},   {"dodown", 6},   {"fun", 8}};

bool ParseInt(const std::string& word, int* value)
{
    if (word.empty()) return false;
    size_t used = 0;
    try {
        *value = std::stoi(word, &used, 0);
    } catch (...) {
        return false;
    }
    return used == word.size();
}

std::string Lower(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

SimScript ParseSimScript(const std::string& text)
{
    SimScript script;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string command;
        if (!(words >> command)) continue;
        command = Lower(command);
        std::string first;
        std::string second;
        std::string extra;
        words >> first >> second >> extra;
        const std::string rawFirst = first;
        first = Lower(first);
        SimStep step;
        bool ok = true;
        auto fail = [&](const char* what) {
            script.errors.push_back("line " + std::to_string(number) + ": " + what);
            ok = false;
        };
        if (command == "device") {
            step.kind = SimStep::Kind::Device;
            if (first == "presenter")
                step.a = KMB_PID_PRESENTER;
            else if (first == "wireless-mouse")
                step.a = KMB_PID_WIRELESS_MOUSE;
            else if (first == "wired-mouse")
                step.a = KMB_PID_WIRED_MOUSE;
            else
                fail("device presenter|wireless-mouse|wired-mouse");
        } else if (command == "link") {
            step.kind = SimStep::Kind::Link;
            if (first == "presenter")
                step.a = KMB_LINK_LINKED | KMB_LINK_PRESENTER;
            else if (first == "mouse")
                step.a = KMB_LINK_LINKED | KMB_LINK_MOUSE;
            else if (first == "off")
                step.a = 0;
            else
                fail("link presenter|mouse|off");
        } else if (command == "state") {
            step.kind = SimStep::Kind::State;
        } else if (command == "press") {
            step.kind = SimStep::Kind::Press;
            if (auto key = kKeys.find(first); key != kKeys.end())
                step.a = key->second;
            else if (!ParseInt(first, &step.a) || step.a < 0 || step.a > 15)
                fail("press do|fun|pageup|pagedown|doup|dodown|0-15");
        } else if (command == "mousekey") {
            step.kind = SimStep::Kind::MouseKey;
            if (!ParseInt(first, &step.a) || step.a < 0 || step.a > 255) fail("mousekey 0-255");
        } else if (command == "motion") {
            step.kind = SimStep::Kind::Motion;
            if (!ParseInt(first, &step.a) || !ParseInt(second, &step.b) || step.a < -128 || step.a > 127 ||
                step.b < -128 || step.b > 127) {
                fail("motion DX DY, each -128..127");
            }
        } else if (command == "release") {
            step.kind = SimStep::Kind::Release;
        } else if (command == "charging") {
            step.kind = SimStep::Kind::Charging;
            if (first == "on")
                step.a = 1;
            else if (first == "off")
                step.a = 0;
            else
                fail("charging on|off");
        } else if (command == "unplug") {
            step.kind = SimStep::Kind::Unplug;
        } else if (command == "plug") {
            step.kind = SimStep::Kind::Plug;
        } else if (command == "wait") {
            step.kind = SimStep::Kind::Wait;
            if (!ParseInt(first, &step.a) || step.a < 0) fail("wait MS");
        } else if (command == "await") {
            step.kind = SimStep::Kind::Await;
            step.name = rawFirst;
            step.a = kSimAwaitDefaultMs;
            if (rawFirst.empty() || !extra.empty() ||
                (!second.empty() && (!ParseInt(second, &step.a) || step.a < 0))) {
                fail("await NAME [MS]");
            }
        } else {
            fail("unknown step");
        }
        if (ok) script.steps.push_back(step);
    }
    return script;
}

SimScript LoadSimScript(const std::wstring& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    if (!file) {
        SimScript script;
        script.errors.push_back("cannot read the script");
        return script;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return ParseSimScript(text.str());
}

void RunSimScript(const SimScript& script, SimulatedReceiver& receiver)
{
    for (const SimStep& step : script.steps) {
        switch (step.kind) {
            case SimStep::Kind::Device: {
                SimulatedReceiverIdentity identity = receiver.Identity();
                identity.productId = static_cast<uint16_t>(step.a);
                receiver.SetIdentity(identity);
                break;
            }
            case SimStep::Kind::Link:
                receiver.SetLinkFlags(static_cast<uint8_t>(step.a));
                receiver.EmitState();
                break;
            case SimStep::Kind::State:
                receiver.EmitState();
                break;
            case SimStep::Kind::Press:
                receiver.EmitKeys(static_cast<uint8_t>(step.a));
                break;
            case SimStep::Kind::MouseKey:
                receiver.EmitOtherKeys(static_cast<uint8_t>(step.a));
                break;
            case SimStep::Kind::Motion:
                receiver.EmitMotion(static_cast<int8_t>(step.a), static_cast<int8_t>(step.b));
                break;
            case SimStep::Kind::Release:
                receiver.EmitKeys(0);
                break;
            case SimStep::Kind::Charging:
                receiver.SetCharging(step.a != 0);
                break;
            case SimStep::Kind::Unplug:
                receiver.Unplug();
                break;
            case SimStep::Kind::Plug:
                receiver.Plug();
                break;
            case SimStep::Kind::Wait:
                KMBSleepMs(static_cast<uint32_t>(step.a));
                break;
            case SimStep::Kind::Await: {
                // Auto-reset: each set releases one await. Whoever opens it first creates it.
                const std::wstring name(step.name.begin(), step.name.end());
                if (HANDLE event = CreateEventW(nullptr, FALSE, FALSE, name.c_str())) {
                    WaitForSingleObject(event, static_cast<DWORD>(step.a));
                    CloseHandle(event);
                }
                break;
            }
        }
    }
}
