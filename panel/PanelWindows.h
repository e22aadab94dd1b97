#pragma once

class FormBase;
class SizingFeed;

// The windows that follow the quick panel's calculations, opened (one per class) through the
// main window and told whose results to follow. The panel knows them only by these functions.
// The monthly chart places itself beside the window the results come from.
void OpenMonthChart(SizingFeed* feed, FormBase* beside);
void OpenWeatherCheck(SizingFeed* feed);
