/*
 * Builds an empty picture: columns × rows default cells and the power-on palette from
 * powerOnColorRgb.
 */
#include "picture/cell_picture.h"

#include "pc/machine.h"

namespace lvn {

CellPicture blankCellPicture(int columns, int rows) {
  CellPicture picture;
  picture.columns = columns;
  picture.rows = rows;
  picture.cells.assign(static_cast<std::size_t>(columns) * rows, PictureCell{});
  for (int color = 0; color < 16; ++color) picture.palette[color] = powerOnColorRgb(color);
  return picture;
}

}  // namespace lvn
