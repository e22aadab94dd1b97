#pragma once

// The root of the bill modules: data modules that hold documents made of a head and lines.
class TDMBillBase {
public:
    virtual ~TDMBillBase() = default;

protected:
    TDMBillBase() = default;
};
