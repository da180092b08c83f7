// The engine heap under Anti-Grain Geometry. Every AGG allocation (the
// prebuilt library's operator new[] / delete[], renamed at build time, and
// the pod_allocator / obj_allocator of the templates compiled into the
// engine) lands here. A request the heap cannot serve throws std::bad_alloc;
// the painter's entry points catch it and draw nothing.
#pragma once

#include <cstddef>

extern "C" {
void* kr_agg_new_array(size_t size);
void kr_agg_delete_array(void* block);
}
