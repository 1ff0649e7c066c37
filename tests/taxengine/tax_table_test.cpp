#include <gtest/gtest.h>

#include "taxengine/tax_table.h"

TEST(TaxTable, Smoke) { EXPECT_DOUBLE_EQ(gx::taxOnAnnualIncome(370500).TotalTax, 77362); }
