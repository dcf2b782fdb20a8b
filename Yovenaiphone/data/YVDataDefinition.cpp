/*
 * Turns a question's status number into its label, keeping no state.
 */
#include "Yovenaiphone/data/YVDataDefinition.h"

std::string YVDataDefinition::stringForQuestionStatus(int32_t status) {
    if (status == 4) return "已解决";
    if (status == 1) return "待解决";
    return {};
}
