/*
 * Registers the label's five fields under their level data names; it holds no drawing or layout
 * code.
 */
#include "platform/ui/text_label.hpp"

#include "platform/scene/class_registry.hpp"

namespace gb {

GB_REGISTER_COMPONENT(TextLabel) {
    cls.Field("text", &TextLabel::text);
    cls.Field("color", &TextLabel::color);
    cls.Field("fontSize", &TextLabel::fontSize);
    cls.Field("alignment", &TextLabel::alignment);
    cls.Field("raycastTarget", &TextLabel::raycastTarget);
}

}  // namespace gb
