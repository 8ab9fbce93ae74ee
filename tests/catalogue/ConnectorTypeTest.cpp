#include <gtest/gtest.h>

#include "catalogue/ConnectorSymbol.h"

TEST(ConnectorType, Placeholder) { EXPECT_NE(GetConnectorSymbol(1), nullptr); }
