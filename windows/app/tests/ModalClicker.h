// Clicks into a modal window once it shows, from outside its thread as a user would: the test's own
// thread is inside the window's modal loop meanwhile.
#pragma once

#include <windows.h>

#include <atomic>
#include <thread>

class ModalClicker {
public:
    // at in the window's client coordinates; kSystemClose closes it through the system menu instead.
    static constexpr POINT kSystemClose{-1, -1};

    ModalClicker(const wchar_t* className, POINT at)
        : m_thread([this, className, at] {
              for (int i = 0; i < 2000 && !m_stop; ++i) {
                  HWND window = FindWindowW(className, nullptr);
                  if (window && IsWindowVisible(window)) {
                      found = true;
                      if (at.x == kSystemClose.x && at.y == kSystemClose.y) {
                          PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
                          return;
                      }
                      PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
                      PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
                      PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
                      return;
                  }
                  Sleep(5);
              }
          })
    {
    }
    ~ModalClicker()
    {
        m_stop = true;
        m_thread.join();
    }
    ModalClicker(const ModalClicker&) = delete;
    ModalClicker& operator=(const ModalClicker&) = delete;

    std::atomic<bool> found{false};

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
