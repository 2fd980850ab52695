#pragma once
// Returns the error of a failing group write from the enclosing writer.

#define DXF_TRY(expr)                        \
  do {                                       \
    if (auto dxf_r_ = (expr); !dxf_r_) return dxf_r_; \
  } while (0)
