/*
 * Builds the photo overlay from its layout file and later plays its snapshot clip with a captured
 * texture; build has to come first, since snap skips whatever is still null.
 */
#include "screens/PhotoFrame.h"

#include "engine/scene/Sprite.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"

void PhotoFrame::build(engine::Node* layer) {
    node = engine::loadLayout(kFile);
    engine::Node* frame = engine::findNode(node, "frame");
    picture = frame ? engine::findNodeAs<engine::Sprite>(frame, "pic") : nullptr;
    timeline = engine::createTimeline(kFile);
    layer->addChild(node, kZOrder);
    node->runAction(timeline);
}

void PhotoFrame::snap(engine::Texture* texture) {
    if (timeline) timeline->play("snap", false);
    if (picture && texture) picture->setTexture(texture);
}
