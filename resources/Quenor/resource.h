// Resource ids of the Quenor bridge.
#pragma once

#define IDS_QUENOR_TITLE 100
#define IDS_QUENOR_CLEAR 101
#define IDS_QUENOR_EXIT 102
#define IDS_QUENOR_NO_BROKER 103
