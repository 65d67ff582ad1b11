// The presentation functions the program hands its function manager.
#pragma once

#include "windows/app/functions/FunctionMgr.h"

// Made on the main thread (the functions' windows live on its loop). A function that is not built yet
// stays empty and shows nothing.
PresenterFunctions CreatePresenterFunctions();
