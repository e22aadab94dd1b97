#pragma once

#include <QMetaObject>

class QWidget;

// The chart windows live in a module of their own (solvane-charts.so), so that Qt Charts and
// the OpenGL libraries it brings are loaded with the first chart the user opens, not at every
// start. A chart window is asked for by its class name; it registers itself where it is
// defined (SOLVANE_CHART_WINDOW in its .cpp). A program that links the chart windows in (the
// tests) finds them registered; the program itself loads the module the first time.
//
// A new chart window joins the module by naming its .cpp in the module's list (the
// solvane_chart_sources of panel/CMakeLists.txt), registering itself with
// SOLVANE_CHART_WINDOW(TFrmX) and being opened with FrmMain->ShowChartWindow("TFrmX"). The
// windows themselves never include a Qt Charts header into anything of solvane_ui.
struct ChartWindowClass {
    const QMetaObject* metaObject = nullptr;
    QWidget* (*create)(QWidget* owner) = nullptr;  // CreateForm of the class
};

// Called by SOLVANE_CHART_WINDOW as the module (or a program linking the windows) starts.
bool RegisterChartWindow(const ChartWindowClass& windowClass);

// The registered chart window of that class, loading the module first where none is; fails
// with an AppError where the module cannot be loaded or has no such window.
const ChartWindowClass& FindChartWindow(const char* className);

#define SOLVANE_CHART_WINDOW(T)                                                        \
    namespace {                                                                        \
    [[maybe_unused]] const bool T##Registered = RegisterChartWindow(                   \
        {&T::staticMetaObject, [](QWidget* owner) -> QWidget* { return CreateForm<T>(owner); }}); \
    }
