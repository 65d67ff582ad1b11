/*
 * Emits the single CmdInfo instantiation that the header's extern template promises to its
 * includers.
 */
#include "core/ObjectManager.h"

template class ObjectManager<CmdInfo>;
