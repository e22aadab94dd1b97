#pragma once

class QAbstractItemView;

// Grids and tree lists on the light-blue pages: their headers keep the usual header colour
// rather than the page's, and rows are one line of text high.
void UsePlainLook(QAbstractItemView* view);
