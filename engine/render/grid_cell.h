// The cell rule the quad and the sprite share for texture grids.
#pragma once

#include <cstdint>

namespace KSM {

// Keeps a grid usable whatever the data says: at least one column and row,
// and a negative cell counted back from the end of the grid.
inline void NormaliseGrid(int32_t& columns, int32_t& rows, int32_t& index) {
  if (columns < 1) columns = 1;
  if (rows < 1) rows = 1;
  if (index < 0) {
    const int64_t cells = int64_t(columns) * rows;
    int64_t i = index % cells;
    if (i < 0) i += cells;
    index = static_cast<int32_t>(i);
  }
}

}  // namespace KSM
