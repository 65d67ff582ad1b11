// What the device link calls on the central controller. The controller implements it and hands the
// link its shared instance; until it does, the calls go nowhere.
#pragma once

class IMainViewController {
public:
    virtual ~IMainViewController() = default;

    // Every input report but a version answer, on the report parser's thread.
    virtual void keyEventType(int keyEventType, int otherKeyEventType, int mousePointX, int mousePointY,
                              int isConnect, double iLvdadc) = 0;
    // A version answer, on the main queue.
    virtual void presenterVersion(int value) = 0;
    // After every failed attempt to open the receiver, on the command sender's thread.
    virtual void hidOffLine() = 0;
};

// Gives the shared controller, made on first use by whoever provides it.
using IMainViewControllerProvider = IMainViewController* (*)();

// Null: nobody listens.
void KMBSetMainViewControllerProvider(IMainViewControllerProvider provider);
// Null when no provider is set.
IMainViewController* KMBSharedMainViewController();
