// The eight fixed scene descriptions the discover page builds its ideas from, in the order
// the page lists them. Each is searched visually; its category is one of the page's filters.
#pragma once

#include <array>
#include <string_view>

namespace quorv {

struct SceneTemplate {
    std::string_view title;
    std::string_view description;
    std::string_view category;
    // The text searched visually.
    std::string_view query;
};

inline constexpr std::array<SceneTemplate, 8> kSceneTemplates = {{
    {"Green spaces", "Trees, gardens, and a little breathing room.", "Places",
     "a park with trees grass gardens and green plants"},
    {"City textures", "Details found along the street.", "Places",
     "city street buildings architecture storefronts brick and windows"},
    {"Evening light", "Scenes in warm, low light.", "Visual themes", "golden hour sunset warm evening light"},
    {"Passing through", "People and everyday surroundings.", "Moments",
     "a person walking along a street in everyday life"},
    {"Lines & geometry", "Repeating forms and architectural details.", "Visual themes",
     "geometric composition architectural lines stairs windows patterns"},
    {"By the water", "Water, reflections, and open views.", "Places", "water river lake ocean and reflections"},
    {"Warm tones", "A palette of amber, red, and brown.", "Visual themes",
     "warm red orange yellow brown colored objects"},
    {"Quiet company", "Animals in familiar places.", "Moments", "a dog or cat resting quietly"},
}};

} // namespace quorv
