// Resource identifiers shared by Plotvane.rc and the code.
#pragma once

#define PV_IDD_ABOUT 100
#define PV_IDC_PRODUCT 101
#define PV_IDC_BITS 102
