#pragma once

class SizingFeed;

// The windows that follow the quick panel's calculations, opened (one per class) through the
// main window and told whose results to follow. The panel knows them only by these functions.
void OpenMonthChart(SizingFeed* feed);
void OpenWeatherCheck(SizingFeed* feed);
