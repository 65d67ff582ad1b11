#include "core/BlockingQueue.h"

// Compiled once here so the library's warnings cover the template.
template class BlockingQueue<void>;
