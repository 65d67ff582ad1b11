// Makes the settings pages' classes known to the interface loader (once; any later call does nothing).
#pragma once

void RegisterSettingsClasses();
