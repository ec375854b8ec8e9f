#pragma once

// What the CPU offers beyond x86-64's SSE2, checked once at start-up. Sources built
// for a wider instruction set are entered only when this says so.
bool cpuHasAvx() noexcept;

// Tests switch the AVX paths off to run the SSE2 ones on any CPU (not while rendering).
void setAvxEnabled (bool enabled) noexcept;
