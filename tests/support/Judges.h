#pragma once

// Verdicts of programs that we did not write: `EXPECT_TRUE(XmlsecVerifies(note))`. A refusal carries what they said.

#include <gtest/gtest.h>

#include <string_view>

namespace kmr::test {

// Whether the document has a signature and xmlsec1 verifies every one, against the certificate that it carries. Signed
// elements are infNFe, infEvento and infInut.
testing::AssertionResult XmlsecVerifies(std::string_view xml);

testing::AssertionResult XmllintFindsWellFormed(std::string_view xml);
testing::AssertionResult XmllintValidates(std::string_view xml, std::string_view xsd_path);

// Whether a message holds none of the English words that a library's reason would carry into it.
testing::AssertionResult InOurWords(std::string_view message);

}  // namespace kmr::test
