#include "screens/UFrmCurrencyPairChart.h"

TFrmCurrencyPairChart::TFrmCurrencyPairChart(QWidget* owner) : TFrmDocBase(owner) {
    setObjectName("FrmCurrencyPairChart");
    setWindowTitle("Currency Pair Chart");
}
