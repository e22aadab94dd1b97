#pragma once

#include <string>

// Where the sized system stands, as the report names it: the city picked on the panel (with
// its province and coordinates as the panel shows them), or a coefficient entered by hand.
struct ReportSite {
    bool customCoefficient = false;
    std::string province;
    std::string city;
    std::string longitude;
    std::string latitude;
};
