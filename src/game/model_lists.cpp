// The built-in catalog lines, in the catalog file format, used when vehicles.txt or peds.txt gives no
// model. The whole lists are the game build's model names, which this project does not ship: these
// hold only the models Quorvane itself names (its calibration models, the bodyguard types, the body
// kinds and the examples its pages and files show). A model with no category known here stands as a
// bare name, in "Other". Users drop their own vehicles.txt and peds.txt into the data folder.
#include "game/models.h"

namespace models {

const char* const kBuiltinVehicles[] = {
    "Super|emerus",
    "Super|tempesta|0xC5DFEB180225A12A|name=Tempesta (Wrapped);presets=0x015C91B5,0x62E1CF09",
    "Super|tempesta|0xC5DFEB180225A12A|name=Tempesta (Black);presets=0x691E2C3B",
    "Police & Service|buffalo|0x4A107770FE63D53A|name=Police Buffalo Classic;presets=0x1FD2CC6C",
    "banshee",
    "tailgater",
};
const size_t kBuiltinVehicleCount = sizeof kBuiltinVehicles / sizeof kBuiltinVehicles[0];

const char* const kBuiltinPeds[] = {
    // people
    "player_story000_00",
    "ag_beu_player01_m_00",
    "ag_beu_player02_f_00",
    "cs_abel",
    "cs_alex",
    "cs_andrea",
    "cs_hitman",
    "cs_kat_baby",
    "cs_kordell_grant",
    "cs_mandy",
    "cs_shanese",
    "cs_the_hitman",
    "cs_tomas_kid",
    "cs_valentinabodyguard",
    "a_f_x_aa_tourist_swim_xxl_low_00",
    "a_f_y_beach_01",
    "a_m_x_aa_tourist_swim_xxl_low_00",
    "a_m_y_aa_touristglam_casual_heavy_mid_00",
    "a_m_y_cop_01",
    "ex_dtchdt_m_02",
    "g_f_m_guardia_00",
    "g_m_m_guardia_00",
    "g_m_m_guardia_grd_00",
    "g_m_m_penthouse_security_00",
    "g_m_m_penthouse_security_01",
    "s_f_m_dirtycops_00",
    "s_f_x_aa_privatesecurityhighend_00",
    "s_f_x_aa_securityguard_00",
    "s_f_x_di_privatesecurity_00",
    "s_m_m_aa_bouncerhigh_00",
    "s_m_x_aa_bouncerlow_00",
    "s_m_x_aa_elitecoastguard_00",
    "s_m_x_aa_elitecoastguardheavy_00",
    "s_m_x_aa_elitecoastguardlight_00",
    "s_m_x_aa_privatesecurityhigh_00",
    "s_m_x_aa_privatesecurityhighend_00",
    "a_c_cat_01",
    "a_c_shark",
    // animals
    "Animals/Birds/Sky|a_c_parrot_01||name=Parrot",
};
const size_t kBuiltinPedCount = sizeof kBuiltinPeds / sizeof kBuiltinPeds[0];

}  // namespace models
