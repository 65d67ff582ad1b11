// config.ini written off the caller's thread: each write goes on this writer's queue and returns at
// once; a later value of the same key replaces one not written yet. A durable write costs more than a
// window's thread may wait on a slider move, so the main window only queues. Reads and whole-file work
// (restoring the factory file, shutdown) flush first.
#pragma once

// 0 when queued; -1 (nothing queued, logged) for a value holding a CR or LF.
int QueueConfigWrite(const char* path, const char* section, const char* key, const char* value);
// Waits until every queued write is in the file.
void FlushConfigWrites();
