#include "PlannedActions.h"

#include <type_traits>

namespace korvanel {

std::variant<std::vector<PlannedAction>, UnknownTarget>
planActions(const ActionChain &chain,
            const std::function<std::optional<Position>(const std::string &)> &lookup)
{
    std::vector<PlannedAction> planned;
    for (const Action &action : chain.actions) {
        if (const auto *aim = std::get_if<AimAtTarget>(&action)) {
            const std::optional<Position> target = lookup(aim->name);
            if (!target)
                return UnknownTarget{aim->name};
            planned.emplace_back(AimAt{target->pan, target->tilt});
            continue;
        }
        std::visit(
            [&planned](const auto &other) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(other)>, AimAtTarget>)
                    planned.emplace_back(other);
            },
            action);
    }
    return planned;
}

bool aimsBeforeCalibrating(const std::vector<PlannedAction> &actions)
{
    for (const PlannedAction &action : actions) {
        if (std::holds_alternative<Calibrate>(action))
            return false;
        if (std::holds_alternative<AimAt>(action))
            return true;
    }
    return false;
}

} // namespace korvanel
