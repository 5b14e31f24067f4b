#pragma once

// The one entry of the upload module, kmrS3Lib.so. It stores `content`, as UTF-8, under `key` in `bucket`, unless an
// object is there already: one never replaces another, also when two calls race for a key. Any thread may call it.
//
// `account` has one "name=value" a line:
//   Endpoint                 the address of a store that speaks S3; the object is PUT to <Endpoint>/<bucket>/<key>
//   AccountName, AccountKey  the access key's id and secret
//   Region                   the region that the request is signed for; "us-east-1" when empty
//   Folder                   without an endpoint, the object becomes the file <Folder>/<bucket>/<key>
//
// Gives null once the object is stored, and otherwise the reason, which lasts until the thread's next call. The reason
// is exactly kObjectExists when the key is taken, and so the caller may choose another.
inline constexpr char16_t kObjectExists[] = u"O objeto já existe.";

extern "C" const char16_t* UploadObject(const char16_t* account, const char16_t* bucket, const char16_t* key,
                                        const char16_t* content);
