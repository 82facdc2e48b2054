/*
 * Checks how a CollectResponse is read from a reply body, written back as JSON and shown as text,
 * with and without a build address.
 */
#include "cli/upload/collect_response.hpp"

#include <gtest/gtest.h>

#include "util/json_codec.hpp"
#include "util/json_exception.hpp"

namespace ostrevane::cli::upload {
namespace {

static_assert(util::jsonTableOf<CollectResponse>() == util::JsonTable::Cli);

TEST(CollectResponseTest, ReadsTheBuildAddressAndSkipsTheRest) {
  // Space around the object is accepted, and unknown keys are skipped even when their values are
  // nested.
  EXPECT_EQ(
      collectResponseBody(R"( {"id":7,"build":"https://app.example/b/1","more":{"a":[null]}} )"),
      CollectResponse{port::Uri::of("https://app.example/b/1")});
  EXPECT_EQ(collectResponseBody(R"({"build":null})"), CollectResponse{});
  EXPECT_EQ(collectResponseBody("{}"), CollectResponse{});

  // A null body has its own exception type, unlike a null "build", which reads as absent.
  EXPECT_THROW(collectResponseBody("null"), util::JsonNullValueException);
  EXPECT_ANY_THROW(collectResponseBody(""));
  EXPECT_ANY_THROW(collectResponseBody("[]"));
  EXPECT_ANY_THROW(collectResponseBody(R"({"build":[]})"));
  // The port is far above 65535, so the address itself is refused.
  EXPECT_ANY_THROW(collectResponseBody(R"({"build":"http://host:99999999999/"})"));
  EXPECT_ANY_THROW(collectResponseBody(R"({"build":"https://a"} x)"));
}

TEST(CollectResponseTest, WritesTheBuildWhenPresentAndShowsItsText) {
  const CollectResponse reply{port::Uri::of("https://app.example/b/1")};
  EXPECT_EQ(util::OstrevaneCliJson.asFormatString(reply), R"({"build":"https://app.example/b/1"})");
  // An absent address is left out of the JSON but shown as "null" in the text.
  EXPECT_EQ(util::OstrevaneCliJson.asFormatString(CollectResponse{}), "{}");
  EXPECT_EQ(reply.toString(), "CollectResponse(build=https://app.example/b/1)");
  EXPECT_EQ(CollectResponse{}.toString(), "CollectResponse(build=null)");
}

}  // namespace
}  // namespace ostrevane::cli::upload
