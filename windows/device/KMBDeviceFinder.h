// One pass of the device finder: count the receivers, open one that appeared, tell the user about
// several at once, and notice a change of the monitor layout.
#pragma once

class KMBDeviceFinder {
public:
    // Takes the virtual-screen size.
    KMBDeviceFinder();

    void Pass();
    bool TipShown() const { return m_tipShown; }

private:
    bool m_tipShown = false;
    int m_width = 0;
    int m_height = 0;
};
