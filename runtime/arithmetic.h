// Integer arithmetic of the layout and the keyboard rules: scaling with rounding, and stepping
// round a ring of indices.
#pragma once

// a * b / c rounded to the nearest, halves away from zero; c != 0.
int MulDivRound(int a, int b, int c);

// The index `step` places on from `index` in a ring of `count` indices, going round at both
// ends (the last index steps on to the first, the first back to the last); count > 0.
constexpr int StepInRing(int index, int step, int count) { return ((index + step) % count + count) % count; }
