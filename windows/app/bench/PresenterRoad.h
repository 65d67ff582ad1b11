// How the road benchmarks bring Clikora's pieces up to a linked presenter: the simulated receiver
// behind the device library, the link, and Fun pressed to pick a function.
#pragma once

#include <chrono>

class SimulatedReceiver;

// Made before the services, so that the device library opens it; it lives as long as the process.
SimulatedReceiver* InstallSimulatedReceiver();
// Starts the device library over the receiver and links the presenter; false, printed, when the
// receiver was not opened or did not connect.
bool LinkPresenter(SimulatedReceiver& receiver);
// Fun pressed and let go, times over, gap apart.
void PressFun(SimulatedReceiver& receiver, int times, std::chrono::milliseconds gap);
