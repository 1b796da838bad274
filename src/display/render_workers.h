#pragma once
// The threads a full picture is drawn with: the calling (GUI) thread and, when the "threadnc"
// setting asks for more than one thread, a pool of render workers of the same kind as the
// cutting workers. A job is split into parts; every part is done by exactly one thread, and the
// call returns when all parts are done, so whatever the parts wrote is complete and visible to
// the caller. Which thread takes which part is left to chance: a part must give the same result
// on any thread.
//
// The workers are started at the first job that can use them, kept parked between jobs, and
// started anew when the thread count changes.

namespace kx::display {

using RenderPartFn = void (*)(void* context, int part);

// Threads a picture is drawn with: the "threadnc" band count, at least 1.
int RenderThreadCount();

// Runs fn(context, part) for part = 0 .. count - 1 on the render workers and the calling thread.
// With one thread (or one part, or when called from inside a part) the parts run here in order.
void RunRenderParts(int count, RenderPartFn fn, void* context);

// Number of render workers running (the calling thread not counted).
int RenderWorkerThreads();

// Ends the render workers (they start again with the next job that can use them).
void StopRenderWorkers();

}  // namespace kx::display
