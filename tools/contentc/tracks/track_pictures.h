#pragma once

// The pictures that the tracks' scenery faces, billboards and banners name, by media ID.
// Face pictures are opaque but for the wall tops, which stand on the magenta key colour;
// billboard pictures stand on a black key colour.

#include "platform/types.h"

#include <string>
#include <utility>
#include <vector>

namespace brisko::tools {

constexpr i16 FACADE_OFFICE_TEXTURE = 600;
constexpr i16 FACADE_BRICK_TEXTURE = 601;
constexpr i16 FACADE_SHOP_TEXTURE = 602;
constexpr i16 FACADE_GLASS_TEXTURE = 603;
constexpr i16 TUNNEL_SHELL_TEXTURE = 604;
constexpr i16 TUNNEL_PORTAL_TEXTURE = 604;
constexpr i16 FIELD_WHEAT_TEXTURE = 605;
constexpr i16 FIELD_GREEN_TEXTURE = 606;
constexpr i16 HEDGE_TEXTURE = 607;
constexpr i16 SANDSTONE_TEXTURE = 608;
constexpr i16 FARMHOUSE_TEXTURE = 609;
constexpr i16 FIELD_PLOUGHED_TEXTURE = 610;
constexpr i16 GANTRY_TRUSS_TEXTURE = 611;
// On the walls, one style for each track; the magenta key shows through.
constexpr i16 WALL_CATCH_FENCE_TEXTURE = 612;
constexpr i16 WALL_WOOD_RAIL_TEXTURE = 613;
constexpr i16 WALL_GUARD_RAIL_TEXTURE = 614;
constexpr i16 WALL_HOARDING_BRISKO_TEXTURE = 615;
constexpr i16 WALL_HOARDING_COLA_TEXTURE = 616;

constexpr i16 ADVERT_BRISKO_PICTURE = 700;
constexpr i16 ADVERT_COLA_PICTURE = 701;
constexpr i16 TREE_PICTURE = 702;
constexpr i16 PINE_PICTURE = 703;
constexpr i16 CACTUS_PICTURE = 704;
constexpr i16 ROCK_PICTURE = 705;

constexpr i16 GANTRY_FORWARD_TEXTURE = 800;
constexpr i16 GANTRY_REVERSE_TEXTURE = 801;

// Every picture above as (member name, file bytes) for "trackdata_2.zeb".
std::vector<std::pair<std::string, std::vector<u8>>> track_pictures_build();

} // namespace brisko::tools
