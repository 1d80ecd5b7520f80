brivok_add_fuzzer(pb_decode LIBS brivok_pb)
