#pragma once
// The folders this build knows the application's files in: the checkout's resources and the
// pictures the build rendered from them. Empty where the build named none (a build that does not
// render pictures); YV_RESOURCES in the environment still overrides the resources (Bundle.h).
namespace yv::buildfolders {
const char* resources();
const char* renderedPictures();
// Where the build puts the helper programs the application starts (yv-page-helper).
const char* helpers();
}  // namespace yv::buildfolders
