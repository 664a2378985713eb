/*
 * Registers a factory for the upload screen and for each of its three result screens, once per
 * flow, online and single-player: eight in all.
 */
#include "online/uploads.h"

#include <memory>
#include <utility>

#include "online/upload.h"
#include "online/uploadresult.h"

namespace brimble::online {

void registerUploadScenes(shell::Game& game) {
    auto& scenes = game.pf.scenes;
    for (const UploadFlow* flow : {&kOnlineUpload, &kSingleUpload}) {
        scenes.add(flow->upload,
                   [&game, flow] { return std::make_unique<UploadScene>(game, *flow); });
        const std::pair<const char*, UploadEnd> results[] = {{flow->complete, UploadEnd::Complete},
                                                             {flow->error, UploadEnd::Error},
                                                             {flow->notice, UploadEnd::Notice}};
        for (const auto& [name, end] : results)
            scenes.add(name, [&game, end, flow] {
                // end is held by value because results is gone by then; game and *flow must
                // outlive the scene.
                return std::make_unique<UploadResultScene>(game, end, *flow);
            });
    }
}

}  // namespace brimble::online
