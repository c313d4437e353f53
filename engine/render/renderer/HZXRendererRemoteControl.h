#pragma once
// The remote-control facade as the renderer sees it: pumped first in every frame (render queue), cleaned
// up once at shutdown (on the timer's thread).
class HZXRendererRemoteControl {
public:
    virtual ~HZXRendererRemoteControl() = default;
    virtual void update() = 0;
    virtual void cleanup() = 0;
};
