/* An empty class with neither bases nor members, defined wholly in its header. */
class TKaHalf {};
