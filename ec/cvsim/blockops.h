// Small dense operations of the simulator, the fitting engine and the mechanism model.
#pragma once

// Dense operations on blocks of 10 x 10 doubles (row-major, element [row][col] at
// row * 10 + col) used with rows and columns 1..n; vectors of 10 doubles, elements 1..n.
namespace blockops {
// result = inverse of source on 1..n; the source is left unchanged.
bool InvertBlock(int n, const double* source, double* result);  // true: the source was diagonal
// Replaces the block by its inverse (full pivoting; a zero pivot becomes 1e-40).
void GaussJordan(int n, double* a);
void MultiplyBlocks(int n, const double* a, const double* b, double* result);
void MultiplyBlockVector(int n, const double* a, const double* x, double* result);
}  // namespace blockops
