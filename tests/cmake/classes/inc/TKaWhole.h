/* An empty class; its source file includes this header and adds nothing. */
class TKaWhole {};
