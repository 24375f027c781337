#ifndef NORRIK_KeyedRead
#define NORRIK_KeyedRead

class TBufferFile;
class TKey;
class TObject;

// TKey::ReadObj from b, a buffer over the key's record (TKey::ReadRecord): b keeps its map of
// what was read, for a reader that takes some of it and deletes the rest
// (TBufferFile::DeleteObjectsRead).
TObject *ReadKeyedObject(const TKey &key, TBufferFile &b);

#endif
